/*
 * Works out the program's folders from Qt and the environment and returns them as UTF-8 strings.
 * user_dir and make_settings_dir go through make_dirs, which reports failure as a FolderError;
 * app_dir and settings_dir only compute a path and create nothing.
 */
#include "common/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>

#include "common/errors.h"

namespace kolvera {

namespace {

std::string utf8(const QString& s) {
  return s.toUtf8().toStdString();
}

QString home_dir() {
  const QString home = qEnvironmentVariable("HOME");
  return home.isEmpty() ? QDir::homePath() : home;
}

}  // namespace

std::string app_dir() {
  if (QCoreApplication::instance() != nullptr) return utf8(QCoreApplication::applicationDirPath());
  // Before the application object exists (tests, early start-up): the running executable's folder.
  const QFileInfo exe(QStringLiteral("/proc/self/exe"));
  // Resolves the link to the real executable; the result is empty where the link does not exist,
  // and the current folder then stands in.
  const QString target = exe.canonicalFilePath();
  if (!target.isEmpty()) return utf8(QFileInfo(target).absolutePath());
  return utf8(QDir::currentPath());
}

void make_dirs(const std::string& path) {
  const QString qpath = QString::fromStdString(path);
  const QFileInfo info(qpath);
  if (info.exists() && !info.isDir()) throw FolderError("Der Pfad ist eine Datei, kein Ordner: " + path);
  // A fresh QFileInfo is needed here, since info may still hold what it cached before mkpath ran.
  if (!QDir().mkpath(qpath) || !QFileInfo(qpath).isDir())
    throw FolderError("Ordner kann nicht angelegt werden: " + path);
}

std::string user_dir() {
  const std::string path = utf8(QDir::cleanPath(home_dir() + QStringLiteral("/Documents/Kolvera")));
  make_dirs(path);
  return path;
}

std::string settings_dir() {
  QString base = qEnvironmentVariable("APPDATA");
  if (base.isEmpty()) base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  return utf8(QDir::cleanPath(base + QStringLiteral("/Kolvera")));
}

std::string make_settings_dir() {
  std::string path = settings_dir();
  make_dirs(path);
  return path;
}

}  // namespace kolvera

#include "common/files.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>

namespace kolvera {

static QString qpath(const std::string& p) { return QString::fromUtf8(p.data(), static_cast<qsizetype>(p.size())); }

Result<std::string> read_file(const std::string& path) {
  const QString qp = qpath(path);
  QFileInfo info(qp);
  if (!info.exists()) return Error{"Datei nicht gefunden: " + path};
  if (info.isDir()) return Error{"Der Pfad ist ein Ordner, keine Datei: " + path};
  QFile f(qp);
  if (!f.open(QIODevice::ReadOnly)) {
    return Error{"Datei kann nicht gelesen werden: " + path + " (" + f.errorString().toStdString() + ")"};
  }
  QByteArray bytes = f.readAll();
  if (f.error() != QFileDevice::NoError) {
    return Error{"Fehler beim Lesen von " + path + " (" + f.errorString().toStdString() + ")"};
  }
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

Status write_file_atomic(const std::string& path, std::string_view bytes) {
  const QString qp = qpath(path);
  if (QFileInfo(qp).isDir()) return Status::failure("Der Pfad ist ein Ordner, keine Datei: " + path);
  QSaveFile f(qp);
  if (!f.open(QIODevice::WriteOnly)) {
    return Status::failure("Datei kann nicht geschrieben werden: " + path + " (" + f.errorString().toStdString() + ")");
  }
  const qint64 n = f.write(bytes.data(), static_cast<qint64>(bytes.size()));
  if (n != static_cast<qint64>(bytes.size())) {
    f.cancelWriting();
    return Status::failure("Fehler beim Schreiben von " + path + " (" + f.errorString().toStdString() + ")");
  }
  // QSaveFile buffers: a short write (full disk, size limit) only shows when the buffer is flushed, and
  // commit() would still rename the truncated file over the old one.
  if (!f.flush()) {
    const std::string why = f.errorString().toStdString();
    f.cancelWriting();
    return Status::failure("Fehler beim Schreiben von " + path + " (" + why + ")");
  }
  if (!f.commit()) {
    return Status::failure("Fehler beim Schreiben von " + path + " (" + f.errorString().toStdString() + ")");
  }
  return Status::success();
}

}  // namespace kolvera

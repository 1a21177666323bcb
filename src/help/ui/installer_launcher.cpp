/*
 * Starts a file as a detached process that can outlive this program, or passes it to the desktop
 * as a local file address.
 */
#include "help/ui/installer_launcher.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace kolvera {

bool SystemInstallerLauncher::start(const std::string& path) {
  return QProcess::startDetached(QString::fromStdString(path), {});
}

bool SystemInstallerLauncher::open(const std::string& path) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

}  // namespace kolvera

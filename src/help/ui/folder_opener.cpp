#include "help/ui/folder_opener.h"

#include <QDesktopServices>
#include <QUrl>

#include "common/paths.h"

namespace kolvera {

bool DesktopFolderOpener::open_folder(const std::string& path) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

bool open_path(FolderOpener& opener, const std::string& path) {
  try {
    make_dirs(path);
  } catch (const std::exception&) {
    // Handed on all the same, as the file manager is the one to explain it.
  }
  return opener.open_folder(path);
}

}  // namespace kolvera

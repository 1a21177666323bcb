/*
 * Tries one way of opening a folder and turns a false result into an error box; the caller gets no
 * result back.
 */
#include "widgets/show_folder.h"

#include <QDesktopServices>
#include <QUrl>

#include "common/texts.h"
#include "model/ui_ports.h"

namespace kolvera {

void show_folder(const std::string& path, MessageBoxes* boxes, const FolderOpenFn& open) {
  // fromLocalFile builds a file URL, so a "#" in the path stays part of the name.
  const bool shown =
      open ? open(path) : QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
  if (!shown && boxes) boxes->error(T("msg_folder_title"), T("msg_folder_failed", path));
}

}  // namespace kolvera

#pragma once
// The user manual: a fixed, read-only text in the interface language, with two links that show the
// project and the image folders in the file manager.
#include <string>

#include "help/manual_text.h"
#include "widgets/dialog_base.h"

class QTextBrowser;

namespace kolvera {

class FolderOpener;
class MessageBoxes;

class ManualWindow : public Dialog {
  Q_OBJECT
 public:
  // Builds the window in the language `lang` names; it is shown by the caller. A folder link the desktop
  // cannot show is answered through `boxes`.
  ManualWindow(QWidget* parent, FolderOpener& opener, const std::string& lang, MessageBoxes* boxes = nullptr);
  QTextBrowser* text_area() const { return text_; }

 private:
  void write(const ManualSection& s);
  FolderOpener& opener_;
  MessageBoxes* boxes_;
  QTextBrowser* text_ = nullptr;
};

// The link target of a manual folder: home/Documents/Kolvera/<folder>.
std::string manual_folder_path(ManualFolder f);

// Opens the manual modally in the current language and returns when it has been closed.
void show_manual(QWidget* parent, FolderOpener& opener, MessageBoxes* boxes);

}  // namespace kolvera

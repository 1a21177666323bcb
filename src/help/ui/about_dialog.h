#pragma once
// The about dialog: name, version, maker, a short description and the copyright line.
#include "widgets/dialog_base.h"

namespace kolvera {

// The maker's contact address shown in the about dialog.
inline constexpr const char* MAKER_EMAIL = "info@velmora.de";

class AboutDialog : public Dialog {
  Q_OBJECT
 public:
  // Builds the dialog; `year` is the copyright year (the current one when opened from the menu).
  AboutDialog(QWidget* parent, int year);
};

// Opens the dialog modally and returns when it has been closed.
void show_about(QWidget* parent);

}  // namespace kolvera

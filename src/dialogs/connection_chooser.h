#pragma once
// The connection chooser: two devices that are already joined get a new cable, or one of the listed
// cables is edited, or nothing happens.
#include <string>
#include <vector>

#include "model/records.h"
#include "widgets/dialog_base.h"

class QButtonGroup;
class QPushButton;

namespace kolvera {

struct ChooserAnswer {
  enum class Action { New, Edit, Cancel };
  Action action = Action::Cancel;
  int row = 0;  // for Edit: the listed cable's position (0 when no row was selected)
  bool operator==(const ChooserAnswer&) const = default;
};

// A listed cable's text: its type, then its label and its length with "m", each when not empty, joined
// by two blanks.
std::string chooser_row_label(const Connection& c);

class ConnectionChooser : public Dialog {
  Q_OBJECT
 public:
  // `cables` in list order; they are read while the dialog is built and not kept.
  ConnectionChooser(QWidget* parent, const std::string& src_name, const std::string& dst_name,
                    const std::vector<const Connection*>& cables);
  // Closing the window without a button counts as cancel.
  ChooserAnswer answer() const { return answer_; }

  QButtonGroup* rows() const { return group_; }
  QPushButton* new_button() const { return new_; }
  QPushButton* edit_button() const { return edit_; }
  QPushButton* cancel() const { return cancel_; }

 private:
  QButtonGroup* group_ = nullptr;
  QPushButton* new_ = nullptr;
  QPushButton* edit_ = nullptr;
  QPushButton* cancel_ = nullptr;
  ChooserAnswer answer_;
};

}  // namespace kolvera

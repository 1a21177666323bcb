#pragma once
// The cable editor: type, connectors (fibre types only), label, length, note and comment of one cable.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/records.h"
#include "widgets/dialog_base.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace kolvera {

// The editor's answer; every member is a cable field of the same name.
struct CableAnswer {
  std::string cable_type = "Kupfer";
  std::string stecker_a, stecker_b, kabel_bezeichnung, meter, info, comment;
  bool operator==(const CableAnswer&) const = default;
};

// Connector choices, "" for none first.
inline constexpr std::string_view LWL_STECKER[] = {"",        "LC",    "SC",   "ST", "FC",
                                                   "MTP/MPO", "E2000", "MTRJ", "SMA"};
// The cable types that have connectors.
bool is_lwl_type(std::string_view cable_type);

// Copies the answer into the cable. A length the user left as the file held it keeps its stored kind.
void apply_cable_answer(Connection& c, const CableAnswer& a);

class CableDialog : public Dialog {
  Q_OBJECT
 public:
  // `conn` is the cable being edited, or null for a new cable ("Kupfer", empty texts).
  CableDialog(QWidget* parent, const std::string& src_name, const std::string& dst_name,
              const Connection* conn);

  // After Save: the trimmed values; nothing when cancelled or closed.
  const std::optional<CableAnswer>& answer() const { return answer_; }
  bool connector_row_visible() const;

  QComboBox* type_box() const { return type_; }
  QComboBox* connector_a() const { return stecker_a_; }
  QComboBox* connector_b() const { return stecker_b_; }
  QLineEdit* label_edit() const { return bez_; }
  QLineEdit* meter_edit() const { return meter_; }
  QLineEdit* comment_edit() const { return comment_; }
  QPlainTextEdit* info_edit() const { return info_; }
  QPushButton* save() const { return save_; }
  QPushButton* cancel() const { return cancel_; }

 private:
  void toggle_connectors();
  void ok();

  QComboBox* type_ = nullptr;
  QComboBox* stecker_a_ = nullptr;
  QComboBox* stecker_b_ = nullptr;
  QLabel* stecker_lbl_ = nullptr;
  QWidget* stecker_frame_ = nullptr;
  QLabel* stecker_hint_ = nullptr;
  QLineEdit* bez_ = nullptr;
  QLineEdit* meter_ = nullptr;
  QLineEdit* comment_ = nullptr;
  QPlainTextEdit* info_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* cancel_ = nullptr;
  std::optional<CableAnswer> answer_;
};

}  // namespace kolvera

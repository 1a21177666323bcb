#pragma once
// The customer data editor: the nine text fields of the project.
#include <optional>
#include <string_view>
#include <vector>

#include "model/records.h"
#include "widgets/dialog_base.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kolvera {

// The form's one-line fields, top to bottom, with their caption keys; the info text comes last.
struct ProjectFieldRow {
  std::string_view field;
  std::string_view key;
};
inline constexpr ProjectFieldRow PROJECT_FORM[] = {{"firma", "pd_firma"},     {"ersteller", "pd_ersteller"},
                                                   {"kunde", "pd_kunde"},     {"ansprechp", "pd_ansprechp"},
                                                   {"adresse", "pd_adresse"}, {"telefon", "pd_telefon"},
                                                   {"email", "pd_email"},     {"revision", "pd_revision"}};

class ProjectDialog : public Dialog {
  Q_OBJECT
 public:
  ProjectDialog(QWidget* parent, const Project& project);
  // After Save: every field trimmed at both ends (an emptied field stays empty); nothing when cancelled.
  const std::optional<Project>& answer() const { return answer_; }

  QLineEdit* field(std::string_view name) const;
  QPlainTextEdit* info_edit() const { return info_; }
  QPushButton* save() const { return save_; }
  QPushButton* cancel() const { return cancel_; }

 private:
  std::vector<QLineEdit*> entries_;  // in PROJECT_FORM order
  QPlainTextEdit* info_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* cancel_ = nullptr;
  std::optional<Project> answer_;
};

}  // namespace kolvera

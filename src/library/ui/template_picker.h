#pragma once
// The template picker: the templates as clickable rows in a small modal window; a click picks one.
// Rows are made as they are shown, so any number of templates opens at once.
#include <cstddef>
#include <optional>

#include "common/json.h"
#include "widgets/dialog_base.h"

class QListView;

namespace kolvera {

class TemplateRows;

class TemplatePickerPort {
 public:
  virtual ~TemplatePickerPort() = default;
  // The index of the template clicked, or nothing when the picker was closed without a choice.
  virtual std::optional<std::size_t> pick(const Json& templates) = 0;
};

class TemplatePicker : public Dialog {
  Q_OBJECT
 public:
  TemplatePicker(QWidget* parent, const Json& templates);
  std::optional<std::size_t> chosen() const { return chosen_; }
  // What a click on row i does.
  void pick(std::size_t i);
  QListView* list() const { return list_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  std::optional<std::size_t> chosen_;
  TemplateRows* rows_ = nullptr;
  QListView* list_ = nullptr;
};

class QtTemplatePicker : public TemplatePickerPort {
 public:
  explicit QtTemplatePicker(QWidget* parent) : parent_(parent) {}
  std::optional<std::size_t> pick(const Json& templates) override;

 private:
  QWidget* parent_;
};

}  // namespace kolvera

#pragma once
// The note editor: text, text colour and background of one note.
#include <optional>
#include <string>
#include <string_view>

#include "model/records.h"
#include "widgets/dialog_base.h"

class QPlainTextEdit;
class QPushButton;

namespace kolvera {

class ColorChooser;
class ColorRow;

// The text colours: the first six backgrounds.
inline constexpr std::string_view NOTE_COLORS[] = {"#facc15", "#52b788", "#4fc3f7",
                                                   "#f4a261", "#f472b6", "#e2e8f0"};

struct NoteAnswer {
  std::string text;  // trimmed at both ends, inner line breaks kept; "Notiz" when nothing is left
  std::string color;
  std::optional<std::string> bg_color;  // none: no background
  bool operator==(const NoteAnswer&) const = default;
};

void apply_note_answer(TextBox& t, const NoteAnswer& a);

class NoteDialog : public Dialog {
  Q_OBJECT
 public:
  NoteDialog(QWidget* parent, const TextBox& note, ColorChooser& chooser);
  const std::optional<NoteAnswer>& answer() const { return answer_; }

  QPlainTextEdit* text_edit() const { return text_; }
  ColorRow* color_row() const { return color_; }
  ColorRow* background_row() const { return bg_; }
  QPushButton* ok_button() const { return ok_; }
  QPushButton* cancel() const { return cancel_; }

 private:
  QPlainTextEdit* text_ = nullptr;
  ColorRow* color_ = nullptr;
  ColorRow* bg_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  std::optional<NoteAnswer> answer_;
};

}  // namespace kolvera

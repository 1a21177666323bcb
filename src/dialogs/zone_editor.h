#pragma once
// The zone editor: label, border colour and background of one zone.
#include <optional>
#include <string>
#include <string_view>

#include "model/records.h"
#include "widgets/dialog_base.h"

class QLineEdit;
class QPushButton;

namespace kolvera {

class ColorChooser;
class ColorRow;

inline constexpr std::string_view ZONE_COLORS[] = {"#4fa3f7", "#52b788", "#f4a261", "#e63946",
                                                   "#a78bfa", "#facc15", "#94a3b8", "#f472b6"};
// Backgrounds of zones and notes. The last one is the editors' own background and looks like "none" in
// the patch, but it is a real colour when chosen.
inline constexpr std::string_view BG_COLORS[] = {"#facc15", "#52b788", "#4fc3f7", "#f4a261",
                                                 "#f472b6", "#e2e8f0", "#1e3a5f", "#1f2937"};

class ZoneDialog : public Dialog {
  Q_OBJECT
 public:
  struct Answer {
    std::string label;  // trimmed; "Zone" when nothing is left
    std::string color;
    std::optional<std::string> bg_color;
    bool operator==(const Answer&) const = default;
  };

  // `zone` null: a new zone with the built-in start values.
  ZoneDialog(QWidget* parent, const Zone* zone, ColorChooser& chooser);
  const std::optional<Answer>& answer() const { return answer_; }

  QLineEdit* label_edit() const { return label_; }
  ColorRow* border_row() const { return border_; }
  ColorRow* background_row() const { return bg_; }
  QPushButton* save() const { return save_; }
  QPushButton* cancel() const { return cancel_; }

 private:
  QLineEdit* label_ = nullptr;
  ColorRow* border_ = nullptr;
  ColorRow* bg_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* cancel_ = nullptr;
  std::optional<Answer> answer_;
};

}  // namespace kolvera

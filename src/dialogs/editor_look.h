#pragma once
// The fixed dark look shared by the object editors, in both canvas themes, and the colour row they use
// to pick border, text and background colours.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QFont>
#include <QLabel>
#include <QStringList>
#include <QWidget>

#include "common/theme.h"

class QPushButton;

namespace kolvera {

class ColorChooser;

inline constexpr std::string_view EDITOR_BG = CHROME.PANEL;
// Where a colour patch shows that there is no colour.
inline constexpr std::string_view NO_COLOR_PATCH = CHROME.PANEL;

// A one-line caption holding names that may be long. It shows what its width allows: when the whole text
// does not fit, the widest names are cut with "…" (the separators between them stay) and the whole text
// becomes the tooltip. Its width comes from the window, never from the text, so a long name cannot widen
// a dialog.
class ElidedLabel : public QLabel {
 public:
  // text() is the names joined by `separator`, as the caption reads when there is room.
  ElidedLabel(QStringList names, QString separator, QWidget* parent);
  // What the caption shows at its present width.
  QString shown_text() const;
  QSize sizeHint() const override { return minimumSizeHint(); }
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  void update_tooltip();

  QStringList names_;
  QString separator_;
};

// The editors' style sheet: window background, captions, entries and text boxes; `object_name` is the
// dialog's own object name.
QString editor_style(std::string_view object_name);
QLabel* editor_caption(const QString& text, QWidget* parent, std::string_view color = CHROME.HINT,
                       double pt = 9);
// The same look for a caption of names (ElidedLabel), bold.
ElidedLabel* editor_names_caption(QStringList names, QString separator, QWidget* parent,
                                  std::string_view color, double pt);
QPushButton* save_button(const QString& text, QWidget* parent);    // blue, white bold text
QPushButton* cancel_button(const QString& text, QWidget* parent);  // grey, white text

// A patch showing the current colour, the preset swatches, optionally "✕" for no colour, and "✎" for the
// colour chooser. The value is a colour text, or none (only where "✕" is offered).
class ColorRow : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    std::vector<std::string> presets;
    bool offer_none = false;
    std::string chooser_title;
    ColorChooser* chooser = nullptr;
    int patch_chars = 3;  // width of the patch in characters
  };
  ColorRow(Options options, std::optional<std::string> value, QWidget* parent = nullptr);

  const std::optional<std::string>& value() const { return value_; }
  void set_value(std::optional<std::string> v);
  // Opens the chooser at the current colour (white when there is none); a cancel changes nothing.
  void choose_custom();

  QLabel* patch() const { return patch_; }
  QPushButton* swatch(std::size_t i) const { return swatches_.at(i); }
  QPushButton* none_button() const { return none_; }
  QPushButton* custom_button() const { return custom_; }
  // The colour the patch shows, "" when the value is a text that is no colour (the patch keeps its look).
  QString patch_color() const { return patch_color_; }

 private:
  void paint_patch();

  Options options_;
  std::optional<std::string> value_;
  QLabel* patch_ = nullptr;
  std::vector<QPushButton*> swatches_;
  QPushButton* none_ = nullptr;
  QPushButton* custom_ = nullptr;
  QString patch_color_;
};

}  // namespace kolvera

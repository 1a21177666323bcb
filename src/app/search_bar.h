#pragma once
// The search row under the toolbar: the device search entry with its clear and jump buttons, the curve
// toggle, the statistics button and the search-hit label. It does not follow the window width; on a
// narrow window its right end is cut off.
#include <functional>
#include <string>

#include <QFrame>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kolvera {

class SearchBar : public QFrame {
  Q_OBJECT

 public:
  using CommandFn = std::function<void(const std::string& op)>;
  using TextChangedFn = std::function<void(const std::string& text)>;

  // Return in the entry and "→" run "search_jump"; the curve toggle runs "toggle_curved", the
  // statistics button "show_stats".
  explicit SearchBar(CommandFn run, QWidget* parent = nullptr);

  // Called after every change of the search text: typing, deleting, "✕", set_search_text. The owner
  // sets the hit index back to 0 and repaints.
  void set_on_text_changed(TextChangedFn fn) { on_changed_ = std::move(fn); }
  // Called when the entry gets the focus, before any typing.
  void set_on_focus(std::function<void()> fn) { on_focus_ = std::move(fn); }

  std::string search_text() const;
  void set_search_text(const std::string& text);
  // The search-hit label ("3 Treffer", "2/5 Treffer", or "").
  void set_search_info(const std::string& text);
  std::string search_info() const;
  // Curved cable drawing on or off: caption and colour of the curve toggle.
  void set_curved(bool on);

  QLineEdit* entry() const { return entry_; }
  QPushButton* clear_btn() const { return clear_btn_; }
  QPushButton* jump_btn() const { return jump_btn_; }
  QPushButton* curve_btn() const { return curve_btn_; }
  QPushButton* stats_btn() const { return stats_btn_; }
  QLabel* search_info_label() const { return info_; }

  QSize minimumSizeHint() const override;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  CommandFn run_;
  TextChangedFn on_changed_;
  std::function<void()> on_focus_;
  QLineEdit* entry_ = nullptr;
  QPushButton* clear_btn_ = nullptr;
  QPushButton* jump_btn_ = nullptr;
  QPushButton* curve_btn_ = nullptr;
  QPushButton* stats_btn_ = nullptr;
  QLabel* info_ = nullptr;
};

}  // namespace kolvera

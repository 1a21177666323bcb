#pragma once
// The toolbar row under the menu bar: the registry of its items as data, the rule that decides which
// items fit, the row widget with its overflow button "»", and the popup that lists the hidden buttons.
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <QFrame>
#include <QPointer>

class QLabel;
class QPushButton;
class QTimer;

namespace kolvera {

enum class ToolbarKind { btn, sep, lbl };

// One item of the toolbar row, left to right.
struct ToolbarItemSpec {
  ToolbarKind kind;
  std::string_view text_key;  // UI text key of the caption; "" when the caption is fixed
  std::string_view caption;   // fixed caption, the same in both languages
  std::string_view op;        // the command a button runs; "" for separators and labels
  std::string_view color;     // background a button is created with; "" for separators and labels
  std::string_view name;      // the item's name where other code changes it ("connect_btn", "zoom_pct" …)
};
std::span<const ToolbarItemSpec> toolbar_items();

// A button's tooltip: its command's name as the menu calls it (without the " …" that announces a dialog),
// or the command's own tip text where no menu entry runs it, then the window's shortcut for it in the
// interface language where there is one: "Rückgängig (Strg+Z)".
std::string toolbar_tooltip(std::string_view op);

// The space the row gives an item beside its own requested width, in pixels.
int toolbar_allowance(ToolbarKind kind);

struct OverflowItem {
  ToolbarKind kind;
  int width;  // requested width in pixels
};
struct OverflowDecision {
  bool decided = false;       // false: the row is not laid out yet, leave it as it is
  std::vector<bool> visible;  // per item, in registry order
  bool show_more = false;     // the overflow button stands at the right edge
};
// Which items fit a row `row_width` wide: all of them when their widths and allowances sum to at most
// row_width - 2; otherwise items leave from the right end until the rest fits beside the overflow button
// (its requested width `more_width` plus 6). A row narrower than 50 is not laid out yet.
OverflowDecision overflow_visible_items(std::span<const OverflowItem> items, int row_width, int more_width);

// The toolbar row, 46 pixels high. Every button runs its operation through the command function given to
// the constructor. The overflow check runs 300 ms after the last of a burst of size or show events of the
// window or the row, and after a caption set through the setters below.
class ToolbarRow : public QFrame {
  Q_OBJECT

 public:
  using CommandFn = std::function<void(const std::string& op)>;

  struct Entry {
    ToolbarKind kind;
    QWidget* widget;  // the button, separator or label
    QWidget* cell;    // holds the widget with its outer margins; hidden while the item is hidden
    std::string op;
    std::string color;
  };

  // `dark_mode` picks the theme button's first caption.
  explicit ToolbarRow(CommandFn run, bool dark_mode = true, QWidget* parent = nullptr);
  ~ToolbarRow() override;

  // Tool modes: "#065f46" and the "(aktiv)" caption while on, "#374151" and the plain caption while off.
  void set_connect_active(bool on);
  void set_note_active(bool on);
  void set_zone_active(bool on);
  // A picture waits to be placed: the picture button turns "#065f46"; "#374151" again when placed.
  void set_image_pending(bool on);
  // The zoom percentage, e.g. "100%".
  void set_zoom_percent(const std::string& text);
  // The theme button names the theme a click switches to.
  void set_theme_dark(bool dark);

  const std::vector<Entry>& items() const { return items_; }
  QPushButton* button(std::string_view op) const;
  QPushButton* connect_btn() const { return button("toggle_connect"); }
  QPushButton* tb_btn() const { return button("toggle_textbox_mode"); }
  QPushButton* zone_btn() const { return button("toggle_zone_mode"); }
  QPushButton* img_btn() const { return button("insert_canvas_image"); }
  QPushButton* theme_btn() const { return button("toggle_theme"); }
  QLabel* zoom_pct_label() const { return zoom_pct_; }
  QPushButton* more_button() const { return more_btn_; }

  // Arms the overflow check (re-arming a pending one).
  void schedule_overflow_check();
  bool overflow_check_pending() const;
  // Runs the check now.
  void check_overflow();
  // Every item back in place, the overflow button away.
  void show_all();
  // The overflow button's command. Opens nothing when no button is hidden.
  void open_overflow_menu();
  // The open overflow popup, or null.
  QWidget* overflow_popup() const { return popup_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void set_button_look(QPushButton* b, std::string_view bg);
  void set_mode(std::string_view op, bool on, std::string_view key_on, std::string_view key_off);
  void set_caption(QPushButton* b, const QString& text);
  int requested_width(const Entry& e) const;
  void layout_children();
  void watch_window();

  CommandFn run_;
  std::vector<Entry> items_;
  QWidget* item_frame_ = nullptr;
  QPushButton* more_btn_ = nullptr;
  QLabel* zoom_pct_ = nullptr;
  QTimer* check_timer_ = nullptr;
  QPointer<QWidget> watched_window_;
  QPointer<QWidget> popup_;
};

}  // namespace kolvera

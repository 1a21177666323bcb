/*
 * Builds the styled captions, buttons and colour row that the editors put together. ElidedLabel
 * keeps its names apart as well as joined, works out the shown text from its present width each
 * time it paints, and refreshes its tooltip when width or font changes. ColorRow sends its
 * swatches, the "✕" button and the chooser's result through set_value(), which stores the value
 * and then repaints the patch, so the two stay in step.
 */
#include "dialogs/editor_look.h"

#include <algorithm>

#include <QColor>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>

#include "common/theme.h"
#include "dialogs/color_chooser.h"
#include "widgets/chrome_style.h"

namespace kolvera {

QString editor_style(std::string_view object_name) {
  // The first arg() call fills %1 and %2 together; each later call fills the lowest number still
  // open, so the field colour must come before the selection colour.
  return QString(
             "QDialog#%1 { background: %2; }"
             "QLabel { background: transparent; }"
             "QLineEdit, QPlainTextEdit { background: %3; color: white; border: none;"
             " selection-background-color: %4; }"
             "QComboBox { background: %3; color: white; border: none; padding: 2px 4px; }"
             "QComboBox QAbstractItemView { background: %3; color: white; }"
             "QRadioButton { color: #e2e8f0; background: #111827; }")
      .arg(qstr(object_name), qstr(EDITOR_BG))
      .arg(CHROME.FIELD)
      .arg(CHROME.ACTION);
}

ElidedLabel::ElidedLabel(QStringList names, QString separator, QWidget* parent)
    : QLabel(parent), names_(std::move(names)), separator_(std::move(separator)) {
  // Plain text keeps a name that contains markup characters from being read as rich text.
  setTextFormat(Qt::PlainText);
  setText(names_.join(separator_));
}

QSize ElidedLabel::minimumSizeHint() const {
  const QFontMetrics fm(font());
  const auto n = static_cast<int>(names_.size());
  const QMargins m = contentsMargins();
  // Room for one "…" per name plus the separators: three names need three ellipses and two
  // separators. The max() keeps the separator count at zero when there are no names.
  const int w =
      n * fm.horizontalAdvance(QStringLiteral("…")) + std::max(0, n - 1) * fm.horizontalAdvance(separator_);
  return {w + m.left() + m.right() + 2 * margin(), QLabel::minimumSizeHint().height()};
}

QString ElidedLabel::shown_text() const {
  const QFontMetrics fm(font());
  const auto n = static_cast<int>(names_.size());
  // The separators are never cut, so their width is taken off before the names share the rest. In
  // a very narrow label this can go below zero.
  int room = contentsRect().width() - 2 * margin() - std::max(0, n - 1) * fm.horizontalAdvance(separator_);
  std::vector<int> widths, order;
  int total = 0;
  for (int i = 0; i < n; ++i) {
    widths.push_back(fm.horizontalAdvance(names_[i]));
    total += widths.back();
    order.push_back(i);
  }
  if (total <= room) return text();
  // The narrower names keep their width while they take no more than an equal share of the room; the
  // others share what is left equally.
  std::sort(order.begin(), order.end(), [&](int a, int b) { return widths[a] < widths[b]; });
  std::vector<int> allowed(names_.size());
  for (int k = 0; k < n; ++k) {
    const int i = order[k];
    // With a room of 100 and widths 20, 60 and 90, the first name keeps 20, and the others get 40
    // each out of the remaining 80. Going from narrow to wide lets unused shares pass on to the
    // wider names. A negative room gives zero widths, and n - k is at least 1.
    allowed[i] = std::min(widths[i], std::max(0, room) / (n - k));
    room -= allowed[i];
  }
  QStringList shown;
  // allowed is indexed by a name's original position, so the names appear in their given order
  // although the shares were dealt out by width.
  for (int i = 0; i < n; ++i) shown.push_back(fm.elidedText(names_[i], Qt::ElideRight, allowed[i]));
  return shown.join(separator_);
}

// Draws the text itself, because QLabel's own painting would use the uncut text().
void ElidedLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  style()->drawItemText(&p, r, QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                        isEnabled(), shown_text(), foregroundRole());
}

void ElidedLabel::resizeEvent(QResizeEvent* e) {
  // The base class handles the resize first; shown_text() then measures the new contents width.
  QLabel::resizeEvent(e);
  update_tooltip();
}

void ElidedLabel::changeEvent(QEvent* e) {
  QLabel::changeEvent(e);
  // A new font changes the text widths without necessarily resizing the label, so the tooltip has
  // to be checked here too.
  if (e->type() == QEvent::FontChange) update_tooltip();
}

void ElidedLabel::update_tooltip() {
  // An empty tooltip switches the tip off once the whole text fits again.
  setToolTip(shown_text() == text() ? QString() : text());
}

namespace {

// Returns the pointer in its own type, so that a names caption comes back as an ElidedLabel and
// not as a plain QLabel.
template <class Label>
Label* caption_look(Label* l, std::string_view color, double pt, bool bold) {
  l->setTextFormat(Qt::PlainText);
  l->setFont(chrome_font(pt, bold));
  l->setStyleSheet(QString("color: %1;").arg(qstr(color)));
  return l;
}

}  // namespace

QLabel* editor_caption(const QString& text, QWidget* parent, std::string_view color, double pt) {
  return caption_look(new QLabel(text, parent), color, pt, false);
}

ElidedLabel* editor_names_caption(QStringList names, QString separator, QWidget* parent,
                                  std::string_view color, double pt) {
  return caption_look(new ElidedLabel(std::move(names), std::move(separator), parent), color, pt, true);
}

namespace {

QPushButton* flat_button(const QString& text, QWidget* parent, std::string_view bg, std::string_view fg,
                         bool bold, double pt = 9) {
  auto* b = new QPushButton(text, parent);
  b->setFont(chrome_font(pt, bold));
  b->setCursor(Qt::PointingHandCursor);
  // In a dialog, push buttons are auto-default otherwise, and Enter could trigger one of them.
  b->setAutoDefault(false);
  b->setStyleSheet(QString("QPushButton { background: %1; color: %2; border: none; padding: 4px 6px; }")
                       .arg(qstr(bg), qstr(fg)));
  return b;
}

}  // namespace

QPushButton* save_button(const QString& text, QWidget* parent) {
  return flat_button(text, parent, CHROME.ACTION, "white", true);
}

QPushButton* cancel_button(const QString& text, QWidget* parent) {
  return flat_button(text, parent, CHROME.FIELD, "white", false);
}

ColorRow::ColorRow(Options options, std::optional<std::string> value, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), value_(std::move(value)) {
  auto* h = new QHBoxLayout(this);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(2);
  const QFontMetrics fm(chrome_font(9));
  // Patch and swatches are sized from the font's digit width and height, so they grow with the
  // text beside them.
  const int ch = fm.horizontalAdvance(QLatin1Char('0'));
  patch_ = new QLabel(this);
  patch_->setObjectName("patch");
  patch_->setFixedSize(ch * options_.patch_chars + 4, fm.height() + 4);
  h->addWidget(patch_);
  h->addSpacing(4);
  for (const std::string& c : options_.presets) {
    auto* b = new QPushButton(this);
    b->setAutoDefault(false);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedSize(ch * 2 + 6, fm.height() + 2);
    b->setStyleSheet(QString("QPushButton { background: %1; border: none; }").arg(qstr(c)));
    b->setToolTip(qstr(c));
    // The colour is captured by value, so the handler does not depend on the presets list.
    connect(b, &QPushButton::clicked, this, [this, c] { set_value(c); });
    h->addWidget(b);
    swatches_.push_back(b);
  }
  // Without this option none_ stays null, and none_button() returns null.
  if (options_.offer_none) {
    none_ = flat_button("✕", this, CHROME.FIELD, "#f87171", false);
    none_->setObjectName("no_color");
    h->addSpacing(2);
    h->addWidget(none_);
    connect(none_, &QPushButton::clicked, this, [this] { set_value(std::nullopt); });
  }
  custom_ = flat_button("✎", this, CHROME.FIELD, "white", false);
  custom_->setObjectName("custom_color");
  h->addSpacing(2);
  h->addWidget(custom_);
  connect(custom_, &QPushButton::clicked, this, [this] { choose_custom(); });
  h->addStretch(1);
  // Runs last because it needs patch_ and its object name, which the style sheet selects.
  paint_patch();
}

// An empty text becomes no value. No signal is sent, so the owner reads value() when it needs the
// colour.
void ColorRow::set_value(std::optional<std::string> v) {
  if (v && v->empty()) v.reset();
  value_ = std::move(v);
  paint_patch();
}

void ColorRow::choose_custom() {
  if (!options_.chooser) return;
  const std::string start = value_ ? *value_ : std::string("#ffffff");
  // Both a cancelled chooser and an empty answer leave the present value alone.
  if (auto c = options_.chooser->choose(start, options_.chooser_title); c && !c->empty()) set_value(*c);
}

void ColorRow::paint_patch() {
  const QString shown = value_ ? qstr(*value_) : qstr(NO_COLOR_PATCH);
  // A stored colour that does not read leaves the patch as it was; the value itself is kept.
  if (!QColor::isValidColorName(shown)) {
    patch_color_.clear();
    return;
  }
  patch_color_ = shown;
  patch_->setStyleSheet(QString("QLabel#patch { background: %1; border: 2px solid #111827; }").arg(shown));
}

}  // namespace kolvera

/*
 * Asks what to do when two devices already have cables between them: add another, edit one or
 * cancel. The constructor lists every cable as a radio button beside a drawn sample of its line,
 * and the button's id in group_ is the cable's index in the vector passed in. Each of the three
 * buttons stores answer_ first and then closes the dialog. The cables are read only while the
 * window is being built, so their pointers must be valid then but are not kept.
 */
#include "dialogs/connection_chooser.h"

#include <algorithm>

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "common/numbers.h"
#include "common/texts.h"
#include "common/theme.h"
#include "dialogs/editor_look.h"
#include "widgets/chrome_style.h"
#include "widgets/window_tools.h"

namespace kolvera {

// Empty parts drop out together with their two leading spaces. Type "Kupfer", label "CAT7" and
// length "5" give "Kupfer  CAT7  5m"; without a label it is "Kupfer  5m".
std::string chooser_row_label(const Connection& c) {
  std::string s = c.cable_type;
  if (!c.kabel_bezeichnung.empty()) s += "  " + c.kabel_bezeichnung;
  if (!c.meter.empty()) s += "  " + c.meter + "m";
  return s;
}

namespace {

// A short piece of the cable type's line; a type outside the table is drawn grey and solid.
class CableSample : public QWidget {
 public:
  CableSample(std::string_view cable_type, QWidget* parent) : QWidget(parent) {
    setFixedSize(28, 8);
    if (is_known_cable_type(cable_type)) {
      const CableType& t = cable_style(cable_type);
      color_ = QColor(qstr(t.color));
      // The divisor 2.0 belongs to the pen width of 2 in paintEvent, and the two must change
      // together. A table value of 6 becomes 3.0 pen widths, which is again 6 pixels on screen.
      for (int d : t.dash) dash_.push_back(d / 2.0);  // pen dashes count in line widths
    } else {
      color_ = QColor("#888888");
    }
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QPen pen(color_, 2);
    // An empty pattern leaves the pen solid, which covers both undashed types and unknown ones.
    if (!dash_.isEmpty()) pen.setDashPattern(dash_);
    p.setPen(pen);
    p.drawLine(QPointF(6, 4), QPointF(26, 4));
  }

 private:
  QColor color_;
  QList<qreal> dash_;
};

QPushButton* chooser_button(const QString& text, std::string_view bg, bool bold, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setFont(chrome_font(9, bold));
  b->setCursor(Qt::PointingHandCursor);
  // Push buttons in a QDialog are auto-default, so without this the Enter key could press one of
  // them.
  b->setAutoDefault(false);
  b->setStyleSheet(QString("QPushButton { background: %1; color: white; border: none; padding: 4px 10px; }")
                       .arg(qstr(bg)));
  return b;
}

QFrame* rule(QWidget* parent) {
  auto* f = new QFrame(parent);
  f->setFixedHeight(1);
  f->setStyleSheet(QString("background: %1;").arg(CHROME.FIELD));
  return f;
}

}  // namespace

ConnectionChooser::ConnectionChooser(QWidget* parent, const std::string& src_name,
                                     const std::string& dst_name,
                                     const std::vector<const Connection*>& cables)
    : Dialog(parent) {
  // The chooser's texts read the same in both languages; only Cancel follows the language.
  setObjectName("connection_chooser");
  setWindowTitle("Verbindung wählen");
  setStyleSheet(editor_style("connection_chooser"));
  set_icon(this, parent);
  auto_size_dialog(this, 400, 280);

  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(16, 16, 16, 12);
  v->setSpacing(4);
  // Long device names are cut to the window's width, never the window widened to them.
  v->addWidget(editor_names_caption({qstr(src_name), qstr(dst_name)}, "  ↔  ", this, CHROME.ACCENT, 10));
  QLabel* q = editor_caption(qstr("Es gibt bereits " + format_int(static_cast<std::int64_t>(cables.size())) +
                                  " Verbindung(en). Was möchten Sie tun?"),
                             this, CHROME.HINT, 8);
  q->setWordWrap(true);
  v->addWidget(q);
  v->addSpacing(4);
  v->addWidget(rule(this));
  v->addSpacing(4);
  QLabel* cap = editor_caption("Bestehende Verbindungen:", this, "#6b7280", 8);
  cap->setContentsMargins(4, 0, 0, 0);
  v->addWidget(cap);

  // Many cables between one pair scroll inside the list; the window keeps its size.
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  // The list follows the width of the viewport instead of keeping its own size, and it scrolls
  // only up and down.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Created without a parent because setWidget below hands it to the scroll area, which then owns
  // it.
  auto* list = new QFrame;
  list->setObjectName("chooser_list");
  list->setStyleSheet(
      QString(
          "QFrame#chooser_list { background: #111827; }"
          "QRadioButton::indicator { width: 10px; height: 10px; border-radius: 6px; border: 1px solid %1; }"
          "QRadioButton::indicator:checked { background: %2; border: 1px solid #e2e8f0; }")
          .arg(CHROME.HINT)
          .arg(CHROME.ACTION));
  auto* lv = new QVBoxLayout(list);
  lv->setContentsMargins(4, 2, 4, 2);
  lv->setSpacing(2);
  // Radio buttons exclude each other by themselves only among children of one parent. Here each
  // sits in its own row widget, so the group is what keeps a single one checked.
  group_ = new QButtonGroup(this);
  group_->setExclusive(true);
  for (std::size_t i = 0; i < cables.size(); ++i) {
    auto* row = new QWidget(list);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(new CableSample(cables[i]->cable_type, row));
    auto* rb = new QRadioButton(qstr(chooser_row_label(*cables[i])), row);
    rb->setFont(chrome_font(8));
    rb->setCursor(Qt::PointingHandCursor);
    // The id has to be the index in cables, because the Edit answer passes it on as the choice.
    group_->addButton(rb, static_cast<int>(i));
    h->addWidget(rb, 1);
    lv->addWidget(row);
  }
  // Takes up the spare height, so that a few rows stay together at the top.
  lv->addStretch(1);
  scroll->setWidget(list);
  v->addWidget(scroll, 1);
  v->addSpacing(6);
  v->addWidget(rule(this));
  v->addSpacing(6);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  new_ = chooser_button("＋ Neue Verbindung", CHROME.CONFIRM, true, this);
  edit_ = chooser_button("✏ Bearbeiten", CHROME.ACTION, false, this);
  cancel_ = chooser_button(qstr(T("btn_cancel")), CHROME.FIELD, false, this);
  // Replaces the font that chooser_button has just set with the application's default font.
  cancel_->setFont(QFont());
  for (QPushButton* b : {new_, edit_, cancel_}) {
    buttons->addSpacing(4);
    buttons->addWidget(b);
  }
  buttons->addStretch(1);
  v->addLayout(buttons);
  // The three buttons stay whole where the font is wider than the one the size was chosen for.
  fix_dialog_size(this);

  connect(new_, &QPushButton::clicked, this, [this] {
    answer_ = {ChooserAnswer::Action::New, 0};
    accept();
  });
  connect(edit_, &QPushButton::clicked, this, [this] {
    // checkedId is -1 while no row is picked, and max turns that into 0, so Edit then means the
    // first cable. With the third row picked the index is 2. This relies on the list holding at
    // least one cable.
    answer_ = {ChooserAnswer::Action::Edit, std::max(0, group_->checkedId())};
    accept();
  });
  connect(cancel_, &QPushButton::clicked, this, [this] {
    answer_ = {ChooserAnswer::Action::Cancel, 0};
    reject();
  });
  disable_default_buttons();
}

}  // namespace kolvera

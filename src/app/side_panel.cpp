/*
 * Builds a 300 pixel wide column with the project's data on top and, below it, the text for the
 * selection, its edit and delete buttons and two legends. Data comes in through
 * ProjectBox::rebuild, which replaces the whole content of the box, and
 * PropertiesPanel::update_info, which refills a text field and switches the buttons. Clicks go out
 * as operation names through the run function both parts receive; nothing here changes the
 * document. Project values are drawn by WrappingLabel, which measures and paints with the same
 * layout routine.
 */
#include "app/side_panel.h"

#include <algorithm>

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPen>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QtMath>

#include "common/texts.h"
#include "common/theme.h"
#include "model/records.h"
#include "widgets/chrome_style.h"

namespace kolvera {

namespace {

constexpr std::string_view PANEL_BG = "#1a2236";
constexpr std::string_view BOX_BG = "#111e30";
constexpr std::string_view HEADER_BG = "#0f1a2b";
constexpr std::string_view TEXT_FG = "#d1d5db";
constexpr std::string_view LEGEND_FG = CHROME.HINT;

constexpr StatusLegendRow STATUS_LEGEND[] = {
    {"#22c55e", "Aktiv"}, {"#ef4444", "Inaktiv"}, {"#f59e0b", "Geplant"}};

// `field` is the key handed to Project::field, `caption` the text shown before the value; the
// order of the table is the order on screen.
struct FieldCaption {
  std::string_view caption, field;
};
// Revision comes before info here, unlike the field order of the record.
constexpr FieldCaption PROJECT_ROWS[] = {{"Firma", "firma"},  {"Ersteller", "ersteller"}, {"Kunde", "kunde"},
                                         {"AP", "ansprechp"}, {"Adresse", "adresse"},     {"Tel.", "telefon"},
                                         {"E-Mail", "email"}, {"Rev.", "revision"},       {"Info", "info"}};

// The explicit plain format matters for stored values: by default QLabel guesses the format and
// would render text that looks like HTML.
QLabel* styled(QLabel* l, double pt, bool bold, std::string_view fg) {
  l->setTextFormat(Qt::PlainText);
  l->setFont(chrome_font(pt, bold));
  l->setStyleSheet(QString("color: %1;").arg(qstr(fg)));
  return l;
}

QLabel* plain_label(const QString& text, QWidget* parent, double pt, bool bold, std::string_view fg) {
  return styled(new QLabel(text, parent), pt, bold, fg);
}

// A left-aligned plain-text label whose lines are at most `wrap` pixels wide. Unlike QLabel's word wrap it
// also breaks a word that is longer than a line (an e-mail address, a path), so no part of a value is ever
// cut off. Line breaks in the text are kept.
class WrappingLabel : public QLabel {
 public:
  // The height-for-width flag makes layouts ask heightForWidth; without it a label narrower than
  // its hint would keep the hint's height and lose its last lines.
  WrappingLabel(const QString& text, int wrap, QWidget* parent) : QLabel(text, parent), wrap_(wrap) {
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
  }

  // `w` includes the margins, so they come off before the text is laid out and go back onto the
  // height.
  int heightForWidth(int w) const override {
    const QMargins m = contentsMargins();
    QTextLayout tl;
    return qCeil(lay_out(tl, w - m.left() - m.right()).height()) + m.top() + m.bottom();
  }
  // The width is that of the longest line, not the wrap width, so a short value asks for only the
  // space it needs.
  QSize sizeHint() const override {
    const QMargins m = contentsMargins();
    QTextLayout tl;
    const QSizeF s = lay_out(tl, wrap_);
    return {qCeil(s.width()) + m.left() + m.right(), qCeil(s.height()) + m.top() + m.bottom()};
  }
  // One line high and no width at all, so a long value never forces its row wider.
  QSize minimumSizeHint() const override {
    return {0, fontMetrics().height() + contentsMargins().top() + contentsMargins().bottom()};
  }

 protected:
  // Calls QFrame's painting and not QLabel's, which would draw the text a second time with its own
  // line breaks. Laying out again at the current width gives the same lines heightForWidth
  // counted.
  void paintEvent(QPaintEvent* e) override {
    QFrame::paintEvent(e);
    QPainter p(this);
    p.setPen(palette().color(foregroundRole()));
    const QRect cr = contentsRect();
    QTextLayout tl;
    lay_out(tl, cr.width());
    tl.draw(&p, cr.topLeft());
  }

 private:
  // Lays the text out in lines of the given width (never more than the wrap width); the size it takes.
  QSizeF lay_out(QTextLayout& tl, int width) const {
    QString t = text();
    // The pairs go first, or a stray carriage return would stay in front of each separator.
    // QTextLayout handles a single paragraph and breaks lines at LineSeparator, not at a newline.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\n'), QChar::LineSeparator);
    tl.setText(t);
    tl.setFont(font());
    QTextOption opt(Qt::AlignLeft);
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    tl.setTextOption(opt);
    // With a wrap width of 200, a width of 260 gives 200, 120 stays 120, and zero or less becomes
    // 1, so every line has a positive width to fill.
    const qreal line_width = std::max(1, std::min(width, wrap_));
    qreal y = 0, used = 0;
    tl.beginLayout();
    for (QTextLine line = tl.createLine(); line.isValid(); line = tl.createLine()) {
      // Setting the width decides how much text the line takes, so it must come before its height
      // is read and before the next line is created. The loop ends when no text is left.
      line.setLineWidth(line_width);
      line.setPosition(QPointF(0, y));
      y += line.height();
      used = std::max(used, line.naturalTextWidth());
    }
    tl.endLayout();
    return {used, y};
  }

  int wrap_;
};

// Wraps w so that it keeps outer margins (pixels) inside a box layout.
QWidget* with_margins(QWidget* w, int left, int top, int right, int bottom) {
  auto* holder = new QWidget(w->parentWidget());
  auto* l = new QVBoxLayout(holder);
  l->setContentsMargins(left, top, right, bottom);
  l->setSpacing(0);
  w->setParent(holder);
  l->addWidget(w);
  return holder;
}

// The sample line of a cable type: 44 × 8 pixels, a line from (2, 4) to (42, 4), 2 wide.
class CableSample : public QWidget {
 public:
  CableSample(const CableType& type, QWidget* parent) : QWidget(parent), type_(type) { setFixedSize(44, 8); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QPen pen(QColor(qstr(type_.color)));
    pen.setWidth(2);
    // Qt's default square cap would lengthen every dash by half the pen width at both ends, here 1
    // pixel each, and so narrow each gap by 2 pixels.
    pen.setCapStyle(Qt::FlatCap);
    if (!type_.dash.empty()) {
      // Qt counts dash lengths in pen widths; the table gives pixels.
      QList<qreal> pattern;
      // With the pen 2 wide, 6 pixels become 3 and 3 pixels become 1.5; the division has to stay
      // in floating point. A change of the pen width needs the same change here.
      for (int d : type_.dash) pattern << d / 2.0;
      // Qt wants dashes and gaps in pairs. An odd list repeats its last entry: a table entry of 6
      // gives 3, 3, which draws 6 pixels and leaves 6 free.
      if (pattern.size() % 2) pattern << pattern.back();
      pen.setDashPattern(pattern);
    }
    p.setPen(pen);
    p.drawLine(QPointF(2, 4), QPointF(42, 4));
  }

 private:
  // Only a reference: the cable type must outlive the widget, so a temporary must not be passed.
  const CableType& type_;
};

QGroupBox* legend_box(const QString& title, QWidget* parent) {
  auto* box = new QGroupBox(title, parent);
  box->setFlat(true);
  box->setFont(chrome_font(8));
  // The title sits in the 14 pixel strip that margin-top keeps free above the content; with a
  // smaller margin it would run into the first row.
  box->setStyleSheet(
      QString("QGroupBox { border: none; margin-top: 14px; padding-top: 2px; }"
              "QGroupBox::title { subcontrol-origin: margin; left: 2px; padding: 0; color: %1; }")
          .arg(qstr(MUTED)));
  auto* l = new QVBoxLayout(box);
  l->setContentsMargins(2, 0, 2, 2);
  l->setSpacing(0);
  return box;
}

// The layout must stay a QHBoxLayout, because PropertiesPanel casts it back to one to add a
// stretch.
QWidget* legend_row(QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* l = new QHBoxLayout(row);
  l->setContentsMargins(0, 2, 0, 2);
  l->setSpacing(0);
  return row;
}

}  // namespace

// Leaves out fields that are unknown to the project or empty. With only "firma" and "info" filled,
// the result is the two rows "Firma" and "Info"; with nothing filled it is empty, and rebuild
// shows a notice instead.
std::vector<ProjectRow> project_box_rows(const Project& p) {
  std::vector<ProjectRow> rows;
  for (const FieldCaption& fc : PROJECT_ROWS) {
    const std::string* v = p.field(fc.field);
    if (v && !v->empty()) rows.push_back({fc.caption, *v});
  }
  return rows;
}

// The span refers to the constant table the panel draws its own legend from, so it stays valid for
// the whole run.
std::span<const StatusLegendRow> status_legend() {
  return STATUS_LEGEND;
}

// ---------------------------------------------------------------- project box

ProjectBox::ProjectBox(PanelCommandFn run, QWidget* parent) : QFrame(parent), run_(std::move(run)) {
  setObjectName("kunden_frame");
  setAttribute(Qt::WA_StyledBackground, true);
  setStyleSheet(QString("QFrame#kunden_frame { background: %1; }").arg(qstr(BOX_BG)));
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  // Needs layout_ to exist. It also makes content_ and edit_btn_ valid from the start, which
  // shown_rows and no_data_text rely on, as they use content_ unchecked.
  rebuild(Project{});
}

void ProjectBox::rebuild(const Project& p) {
  // The old content goes later: the rebuild may run from a click of its own "✏" button.
  if (content_) {
    // deleteLater acts only once control is back in the event loop. Until then the old content
    // would take up space and show beside the new one, so it leaves the layout and is hidden at
    // once.
    layout_->removeWidget(content_);
    content_->hide();
    content_->deleteLater();
  }
  edit_btn_ = nullptr;
  content_ = new QWidget(this);
  auto* col = new QVBoxLayout(content_);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);

  auto* header = new QFrame(content_);
  header->setObjectName("kunden_header");
  header->setAttribute(Qt::WA_StyledBackground, true);
  header->setStyleSheet(QString("QFrame#kunden_header { background: %1; }").arg(qstr(HEADER_BG)));
  auto* hl = new QHBoxLayout(header);
  hl->setContentsMargins(0, 0, 0, 0);
  hl->setSpacing(0);
  QLabel* title = plain_label(qstr(T("panel_project")), header, 8, true, CHROME.ACCENT);
  title->setContentsMargins(10, 4, 10, 4);
  hl->addWidget(title);
  hl->addStretch(1);
  edit_btn_ = new QPushButton("✏", header);
  edit_btn_->setFont(chrome_font(9));
  edit_btn_->setCursor(Qt::PointingHandCursor);
  edit_btn_->setFocusPolicy(Qt::TabFocus);
  edit_btn_->setStyleSheet(flat_button_style({.bg = HEADER_BG, .fg = CHROME.ACCENT, .pad_x = 6, .pad_y = 1}));
  connect(edit_btn_, &QPushButton::clicked, this, [this] {
    if (run_) run_("edit_project");
  });
  hl->addWidget(edit_btn_);
  col->addWidget(header);

  const std::vector<ProjectRow> rows = project_box_rows(p);
  if (rows.empty()) {
    QLabel* none = plain_label(qstr(T("rp_no_data")), content_, 8, false, CHROME.DIM);
    none->setObjectName("rp_no_data");
    none->setWordWrap(true);
    none->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    none->setContentsMargins(10, 6, 10, 6);
    // 270 pixels for the text plus the left and right margins of 10 each: 290, which fits the
    // panel's 300.
    none->setMaximumWidth(270 + 20);
    col->addWidget(none);
  } else {
    auto* inner = new QWidget(content_);
    auto* il = new QVBoxLayout(inner);
    il->setContentsMargins(10, 4, 10, 8);
    il->setSpacing(0);
    const QFont caption_font = chrome_font(8);
    for (const ProjectRow& r : rows) {
      auto* row = new QWidget(inner);
      // shown_rows finds the rows and their two labels by the object names given here, so a
      // renamed one must be changed there too.
      row->setObjectName("kunden_row");
      auto* rl = new QHBoxLayout(row);
      rl->setContentsMargins(0, 1, 0, 1);
      rl->setSpacing(0);
      QLabel* cap = plain_label(qstr(r.caption) + ":", row, 8, false, MUTED);
      cap->setObjectName("caption");
      // Seven characters plus the 3 pixels a classic label keeps inside its edge on either side, so the
      // longest caption ("Ersteller:") still leaves a gap before its value.
      cap->setFixedWidth(char_width(caption_font, 7) + 6);
      cap->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      rl->addWidget(cap, 0, Qt::AlignTop);
      // Shown as stored, never shortened: long values wrap, the info keeps its line breaks.
      QLabel* val = styled(new WrappingLabel(qstr(r.value), 200, row), 8, false, "#c9d8ec");
      val->setObjectName("value");
      rl->addWidget(val, 1, Qt::AlignTop);
      il->addWidget(row);
    }
    col->addWidget(inner);
  }

  auto* line = new QFrame(content_);
  line->setFixedHeight(1);
  line->setAttribute(Qt::WA_StyledBackground, true);
  line->setStyleSheet("background: #1e3352;");
  col->addWidget(line);

  layout_->addWidget(content_);
}

// Reads the labels back, so it reports what is on screen: captions come with their colon
// ("Firma:"), values with their original line breaks, since wrapping works on a copy. Searching
// content_ alone keeps out old content still waiting for deletion.
std::vector<std::pair<std::string, std::string>> ProjectBox::shown_rows() const {
  std::vector<std::pair<std::string, std::string>> out;
  for (QWidget* row : content_->findChildren<QWidget*>("kunden_row")) {
    auto* cap = row->findChild<QLabel*>("caption");
    auto* val = row->findChild<QLabel*>("value");
    out.emplace_back(cap->text().toStdString(), val->text().toStdString());
  }
  return out;
}

// The label exists only when rebuild found no rows; otherwise the result is an empty string.
std::string ProjectBox::no_data_text() const {
  auto* l = content_->findChild<QLabel*>("rp_no_data");
  return l ? l->text().toStdString() : std::string();
}

// ---------------------------------------------------------------- properties panel

PropertiesPanel::PropertiesPanel(PanelCommandFn run, QWidget* parent) : QFrame(parent), run_(std::move(run)) {
  setObjectName("info_panel");
  setAttribute(Qt::WA_StyledBackground, true);
  setStyleSheet(QString("QFrame#info_panel { background: %1; }").arg(qstr(PANEL_BG)));
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);

  QLabel* title = plain_label(qstr(T("panel_props")), this, 8, true, MUTED);
  title->setAlignment(Qt::AlignCenter);
  col->addWidget(with_margins(title, 0, 10, 0, 4));

  info_text_ = new QTextEdit(this);
  info_text_->setObjectName("info_text");
  info_text_->setFont(chrome_font(9));
  info_text_->setFrameShape(QFrame::NoFrame);
  info_text_->setReadOnly(true);
  info_text_->setAcceptRichText(false);
  info_text_->setUndoRedoEnabled(false);
  info_text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  info_text_->setLineWrapMode(QTextEdit::WidgetWidth);
  // Both scroll bars are off, so a word longer than the line has to break anywhere, or its end
  // would be out of reach.
  info_text_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  info_text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  info_text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  info_text_->setStyleSheet(QString("QTextEdit#info_text { background: %1; color: %2; border: none; }")
                                .arg(qstr(PANEL_BG), qstr(TEXT_FG)));
  info_text_->document()->setDocumentMargin(2);
  col->addWidget(with_margins(info_text_, 10, 0, 10, 0), 1);

  auto* buttons = new QWidget(this);
  auto* bl = new QVBoxLayout(buttons);
  bl->setContentsMargins(10, 8, 10, 8);
  bl->setSpacing(0);
  // Buttons start disabled because nothing is selected yet; show_runs enables them. The click
  // handler holds its own copy of `op` and otherwise only `this`, since the constructor's locals
  // are gone by the time of a click.
  auto make = [&](std::string_view key, std::string_view bg, std::string op) {
    auto* b = new QPushButton(qstr(T(key)), buttons);
    b->setFont(chrome_font(9));
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::TabFocus);
    b->setStyleSheet(flat_button_style({.bg = bg, .fg = "white", .pad_x = 1, .pad_y = 1}));
    b->setEnabled(false);
    connect(b, &QPushButton::clicked, this, [this, op = std::move(op)] {
      if (run_) run_(op);
    });
    bl->addWidget(with_margins(b, 0, 2, 0, 2));
    return b;
  };
  edit_btn_ = make("rp_btn_edit", CHROME.ACTION, "edit_selected");
  del_btn_ = make("rp_btn_delete", CHROME.DANGER, "delete_selected");
  col->addWidget(buttons);

  QGroupBox* cables = legend_box(qstr(T("panel_cables")), this);
  cables->setObjectName("legend_cables");
  // Has to loop by reference: CableSample keeps the reference, and a copy in the loop variable
  // would be gone when the sample is painted.
  for (const CableType& t : CABLE_TYPES) {
    QWidget* row = legend_row(cables);
    auto* sample = new CableSample(t, row);
    row->layout()->addWidget(with_margins(sample, 4, 0, 4, 0));
    row->layout()->addWidget(plain_label(qstr(t.name), row, 8, false, LEGEND_FG));
    static_cast<QHBoxLayout*>(row->layout())->addStretch(1);
    cables->layout()->addWidget(row);
  }
  col->addWidget(with_margins(cables, 10, 4, 10, 6));

  QGroupBox* states = legend_box(" Status ", this);
  states->setObjectName("legend_status");
  for (const StatusLegendRow& s : STATUS_LEGEND) {
    QWidget* row = legend_row(states);
    QLabel* dot = plain_label("●", row, 11, false, s.color);
    row->layout()->addWidget(with_margins(dot, 4, 0, 2, 0));
    row->layout()->addWidget(plain_label(qstr(s.name), row, 8, false, LEGEND_FG));
    static_cast<QHBoxLayout*>(row->layout())->addStretch(1);
    states->layout()->addWidget(row);
  }
  col->addWidget(with_margins(states, 10, 0, 10, 10));
}

// Text and button state come from the same ids, so the buttons are enabled exactly when the panel
// describes something.
void PropertiesPanel::update_info(const Document& doc, std::optional<std::int64_t> node_id,
                                  std::optional<std::int64_t> conn_id) {
  show_runs(properties_text(doc, node_id, conn_id), has_described_selection(doc, node_id, conn_id));
}

void PropertiesPanel::show_runs(const std::vector<InfoRun>& runs, bool buttons_enabled) {
  info_text_->clear();
  edit_btn_->setEnabled(buttons_enabled);
  del_btn_->setEnabled(buttons_enabled);
  // insertText takes the text literally: nothing from a project file is read as markup.
  QTextCursor cursor(info_text_->document());
  // The cursor starts in the emptied document and moves behind each insertion, so the runs line up
  // in order. Each gets a complete format; an empty colour is replaced by TEXT_FG, so no run takes
  // over the look of the one before.
  for (const InfoRun& r : runs) {
    const InfoTagStyle st = info_tag_style(r.tag);
    QTextCharFormat fmt;
    fmt.setForeground(QColor(qstr(st.color.empty() ? TEXT_FG : st.color)));
    fmt.setFont(chrome_font(st.point_size, st.bold));
    cursor.insertText(qstr(r.text), fmt);
  }
}

// ---------------------------------------------------------------- side panel

SidePanel::SidePanel(PanelCommandFn run, QWidget* parent) : QFrame(parent) {
  setObjectName("side_panel");
  setAttribute(Qt::WA_StyledBackground, true);
  setStyleSheet(QString("QFrame#side_panel { background: %1; }").arg(qstr(PANEL_BG)));
  setFixedWidth(300);
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  // `run` is copied into both parts; moving it into the first would leave the second without a
  // command function.
  kunden_ = new ProjectBox(run, this);
  info_ = new PropertiesPanel(run, this);
  col->addWidget(kunden_);
  // The stretch gives the properties panel all height the project box does not need, so it shrinks
  // as more project rows are shown.
  col->addWidget(info_, 1);
}

}  // namespace kolvera

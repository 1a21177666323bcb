/*
 * Shows the cable plan as a table that can be filtered, sorted by heading and opened for editing
 * by double-click. The model owns the full rows plus a list of indexes telling which rows appear
 * and in what order; filtering and sorting replace only that list. refresh rebuilds both from the
 * document and also updates the count and the totals. The document is fetched through a callback
 * at each use, and edits go out through a second callback, followed by a refresh.
 */
#include "reports/ui/cable_plan_window.h"

#include <algorithm>

#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "common/texts.h"
#include "common/theme.h"
#include "widgets/chrome_style.h"
#include "widgets/window_tools.h"

namespace kolvera {

// ---------------------------------------------------------------- model

void CablePlanModel::set_rows(std::vector<CablePlanRow> rows, std::vector<std::size_t> shown) {
  // Both members change within one reset, because shown_ holds indexes into rows_ and a view
  // reading between the two assignments could pair new rows with old indexes.
  beginResetModel();
  rows_ = std::move(rows);
  shown_ = std::move(shown);
  endResetModel();
}

// The indexes must refer to the rows already held. A reset also drops the view's selection and
// current row.
void CablePlanModel::set_shown(std::vector<std::size_t> shown) {
  beginResetModel();
  shown_ = std::move(shown);
  endResetModel();
}

// The table is flat, so a valid parent, meaning a cell, has no children.
int CablePlanModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int CablePlanModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : KP_COLUMNS;
}

QVariant CablePlanModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= KP_COLUMNS) return {};
  // A view row goes through shown_ to reach its data: with shown_ holding 4 and 0, view row 1
  // displays rows_[0].
  const CablePlanRow& r = rows_[shown_[static_cast<std::size_t>(index.row())]];
  if (role == Qt::DisplayRole) return qstr(r.cells[static_cast<std::size_t>(index.column())]);
  // A row without a colour falls through to the empty value, which leaves the text colour to the
  // view's style.
  if (role == Qt::ForegroundRole && !r.color.empty()) return QColor(qstr(r.color));
  return {};
}

QVariant CablePlanModel::headerData(int section, Qt::Orientation o, int role) const {
  if (o != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= KP_COLUMNS) return {};
  return qstr(T(KP_COLUMN_INFO[section].key));
}

// ---------------------------------------------------------------- window

CablePlanWindow::CablePlanWindow(QWidget* parent, DocFn doc, EditFn edit)
    : Dialog(parent), doc_(std::move(doc)), edit_(std::move(edit)) {
  setObjectName("cable_plan");
  setWindowTitle(qstr(T("dlg_kabelplan_title")));
  // The same %1 stands in two places and one arg call fills both, so the three calls must keep the
  // order panel, field, action.
  setStyleSheet(
      QString("QDialog#cable_plan { background: %1; }"
              "QLineEdit#kp_filter { background: %2; color: white; border: none; padding: 2px 4px; }"
              "QTableView { background: #111827; color: #e2e8f0; gridline-color: %1; border: none;"
              " selection-background-color: %3; selection-color: #e2e8f0; }"
              "QHeaderView::section { background: %3; color: white; border: none; padding: 3px 4px;"
              " font-weight: bold; }")
          .arg(CHROME.PANEL)
          .arg(CHROME.FIELD)
          .arg(CHROME.ACTION));
  auto_size_dialog(this, 1400, 900, 0.97, 0.93);
  set_icon(this, parent);

  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 16, 0, 8);
  v->setSpacing(0);
  auto* head = new QLabel(qstr("🔌  " + T("dlg_kabelplan_header")), this);
  head->setFont(chrome_font(13, true));
  head->setStyleSheet(QString("color: %1;").arg(CHROME.ACCENT));
  head->setAlignment(Qt::AlignHCenter);
  head->setContentsMargins(0, 0, 0, 4);
  v->addWidget(head);

  auto* frow = new QHBoxLayout;
  frow->setContentsMargins(16, 0, 16, 6);
  auto* glyph = new QLabel("🔍", this);
  glyph->setFont(chrome_font(10));
  glyph->setStyleSheet("color: #6b7280;");
  frow->addWidget(glyph);
  filter_ = new QLineEdit(this);
  filter_->setObjectName("kp_filter");
  filter_->setFont(chrome_font(9));
  // Room for 30 characters; the extra 8 pixels match the 4 pixels of padding the stylesheet sets
  // on the left and right.
  filter_->setFixedWidth(char_width(filter_->font(), 30) + 8);
  frow->addSpacing(6);
  frow->addWidget(filter_);
  frow->addSpacing(6);
  auto* clear = new QPushButton("✕", this);
  clear->setObjectName("kp_clear");
  clear->setFont(chrome_font(8));
  clear->setCursor(Qt::PointingHandCursor);
  clear->setStyleSheet(flat_button_style({CHROME.PANEL, "#6b7280", 4, 1}));
  frow->addWidget(clear);
  count_ = new QLabel(this);
  count_->setFont(chrome_font(8));
  count_->setStyleSheet("color: #52b788;");
  count_->setContentsMargins(10, 0, 10, 0);
  frow->addWidget(count_);
  frow->addStretch(1);
  v->addLayout(frow);

  model_ = new CablePlanModel(this);
  table_ = new QTableView(this);
  table_->setModel(model_);
  table_->setFont(chrome_font(9));
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Cells are not edited in place, which leaves the double-click free to open the connection.
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setShowGrid(false);
  table_->setWordWrap(false);
  table_->verticalHeader()->hide();
  // Fixed row heights keep a fill of thousands of rows from measuring each one.
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->verticalHeader()->setDefaultSectionSize(22);
  QHeaderView* h = table_->horizontalHeader();
  h->setFont(chrome_font(9, true));
  h->setSortIndicatorShown(false);
  // sectionClicked is emitted only for clickable headings, and sort_by depends on it. The view's
  // own sorting stays off.
  h->setSectionsClickable(true);
  h->setMinimumSectionSize(40);
  h->setSectionResizeMode(QHeaderView::Interactive);
  h->setStretchLastSection(true);
  // A heading wider than its column in this font widens the column, so no heading is cut.
  for (int c = 0; c < KP_COLUMNS; ++c)
    table_->setColumnWidth(c, std::max(KP_COLUMN_INFO[c].width, h->sectionSizeHint(c)));
  auto* tw = new QHBoxLayout;
  tw->setContentsMargins(16, 0, 16, 8);
  tw->addWidget(table_);
  v->addLayout(tw, 1);

  auto* bar = new QWidget(this);
  bar->setObjectName("kp_summary");
  bar->setStyleSheet("QWidget#kp_summary { background: #111e30; }");
  bar->setAttribute(Qt::WA_StyledBackground, true);
  auto* bl = new QHBoxLayout(bar);
  bl->setContentsMargins(0, 4, 0, 4);
  // The labels start empty; refresh fills them by position from the summary.
  for (int i = 0; i < 3; ++i) {
    auto* l = new QLabel(bar);
    // Keeps text that looks like markup from being interpreted as rich text.
    l->setTextFormat(Qt::PlainText);
    l->setFont(chrome_font(8));
    l->setContentsMargins(8, 0, 8, 0);
    bl->addWidget(l);
    summary_.push_back(l);
  }
  bl->addStretch(1);
  v->addWidget(bar);

  close_ = new QPushButton(qstr(T("btn_close")), this);
  close_->setFont(chrome_font(9));
  close_->setCursor(Qt::PointingHandCursor);
  close_->setStyleSheet(flat_button_style({CHROME.FIELD, "white", 10, 4}));
  auto* crow = new QHBoxLayout;
  crow->setContentsMargins(0, 8, 0, 0);
  crow->addStretch(1);
  crow->addWidget(close_);
  crow->addStretch(1);
  v->addLayout(crow);

  connect(filter_, &QLineEdit::textChanged, this, [this] { apply_filter(); });
  // Clearing the field emits textChanged if it held text, so the filter runs again without a
  // separate call here.
  connect(clear, &QPushButton::clicked, this, [this] { filter_->clear(); });
  connect(h, &QHeaderView::sectionClicked, this, [this](int c) { sort_by(c); });
  connect(table_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { open_row(i.row()); });
  connect(close_, &QPushButton::clicked, this, &QDialog::close);
  disable_default_buttons();
  // The filter field does not take the focus when the window opens; the list does.
  table_->setFocus();
  // Comes last because it uses the filter field, count label, model and summary labels made above.
  refresh();
}

// Rebuilds the rows from the document while keeping the filter text. It is used for the first fill
// and after an edit.
void CablePlanWindow::refresh() {
  const Document& doc = doc_();
  std::vector<CablePlanRow> rows = cable_plan_rows(doc);
  std::vector<std::size_t> shown = filter_cable_plan(rows, filter_->text().toStdString());
  // The count is taken before shown is moved into the model. The indexes stay right after the
  // move, since moving the rows keeps their order.
  count_->setText(qstr(cable_plan_count_text(shown.size())));
  model_->set_rows(std::move(rows), std::move(shown));
  // The totals follow every refresh, so an edit from the table never leaves them stale.
  const auto labels = cable_plan_summary(doc);
  // Stops at the shorter of the two lists, so a differing number of summary entries cannot index
  // past either.
  for (std::size_t i = 0; i < summary_.size() && i < labels.size(); ++i) {
    summary_[i]->setText(qstr(labels[i].text));
    summary_[i]->setStyleSheet(QString("color: %1;").arg(qstr(labels[i].color)));
  }
}

void CablePlanWindow::apply_filter() {
  // The rows are already built from the model; a keystroke only filters them again, in model order.
  std::vector<std::size_t> shown = filter_cable_plan(model_->rows(), filter_->text().toStdString());
  count_->setText(qstr(cable_plan_count_text(shown.size())));
  model_->set_shown(std::move(shown));
}

// Sorts only the rows that pass the filter, by reordering their indexes. The order lasts until the
// next filter or refresh sets the indexes anew.
void CablePlanWindow::sort_by(int column) {
  // Has to precede the sort, which reads the direction from sort_.rev.
  sort_.click(column);
  std::vector<std::size_t> shown = model_->shown();
  sort_cable_plan(model_->rows(), shown, column, sort_.rev);
  model_->set_shown(std::move(shown));
}

// Takes a view row, not an index into the full rows. The refresh runs even if nothing was changed
// or no edit callback was given.
void CablePlanWindow::open_row(int row) {
  if (row < 0 || row >= model_->rowCount()) return;
  // The id is taken before editing, because a view row number may mean another cable once the rows
  // are rebuilt.
  const std::int64_t id = model_->cable_id(row);
  // The rows are a snapshot, so the connection may have left the document since they were built.
  if (!doc_().connections.contains(id)) return;
  if (edit_) edit_(id);
  refresh();
}

// Returns at once instead of waiting for the window to close. The window deletes itself on
// closing, so the caller must not use the pointer after that.
CablePlanWindow* show_cable_plan(QWidget* parent, CablePlanWindow::DocFn doc, CablePlanWindow::EditFn edit) {
  auto* w = new CablePlanWindow(parent, std::move(doc), std::move(edit));
  w->setAttribute(Qt::WA_DeleteOnClose);
  // Set before show, because changing the modality of a visible window has no effect until it is
  // hidden and shown again.
  w->setWindowModality(Qt::ApplicationModal);
  w->show();
  return w;
}

}  // namespace kolvera

/*
 * Shows the templates of a store in a list beside a pane with the details of the selected one, and
 * turns the buttons and a double-click into changes of that store. The list model reads the
 * store's own array, and the pane looks the template up by row number, so both depend on the store
 * and the model being in step. A change therefore runs in a fixed order: alter the store, report a
 * failed write, then call refresh_list(), which reloads the model, selects a row and fills the
 * pane. The editor, the message boxes and the canvas selection are optional ports, checked before
 * each use.
 */
#include "library/ui/template_manager.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/text.h"
#include "common/texts.h"
#include "common/theme.h"
#include "dialogs/node_dialog.h"
#include "library/templates.h"
#include "library/ui/template_rows.h"
#include "model/ui_ports.h"
#include "widgets/chrome_style.h"
#include "widgets/window_tools.h"

namespace kolvera {

namespace {

// Longest text, in code points, that a line of the detail pane shows.
constexpr std::size_t kDetailChars = 2000;

// The label has no parent yet; it gets one when the pane's layout takes it in.
QLabel* detail_label(const char* colour, double pt, bool bold, bool wrap) {
  auto* l = new QLabel;
  // Template texts are free input. Qt would otherwise detect markup in them and render it instead
  // of showing the characters.
  l->setTextFormat(Qt::PlainText);
  l->setFont(chrome_font(pt, bold));
  l->setStyleSheet(QString("color: %1; background: #1a2236;").arg(colour));
  l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  if (wrap) {
    l->setWordWrap(true);
    // The pane is 240 wide with margins of 10 on each side, which leaves 220 for a wrapped line.
    l->setMaximumWidth(220);
  }
  return l;
}

}  // namespace

// The store is held by reference and must outlive the window. The model, the list and the four
// detail labels have to exist before the closing refresh_list(), which uses them all.
TemplateManager::TemplateManager(QWidget* parent, TemplateStore& store, TemplateManagerPorts ports)
    : Dialog(parent), store_(store), ports_(std::move(ports)) {
  setObjectName("template_manager");
  setWindowTitle(qstr(T("dlg_vorlagen_title")));
  setModal(true);
  setStyleSheet(QString("QDialog#template_manager { background: %1; }").arg(CHROME.PANEL));
  auto_size_dialog(this, 680, 460);
  set_icon(this, parent);

  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(16, 16, 16, 12);
  v->setSpacing(0);
  auto* hdr = new QLabel(qstr(T("dlg_vorlagen_header")));
  hdr->setFont(chrome_font(12, true));
  hdr->setStyleSheet(QString("color: %1;").arg(CHROME.ACCENT));
  hdr->setAlignment(Qt::AlignHCenter);
  hdr->setContentsMargins(0, 0, 0, 4);
  v->addWidget(hdr);
  auto* hint = new QLabel(qstr(T("vw_hint")));
  hint->setFont(chrome_font(8));
  hint->setStyleSheet("color: #6b7280;");
  hint->setAlignment(Qt::AlignHCenter);
  v->addWidget(hint);
  v->addSpacing(8);
  auto* sep = new QFrame;
  sep->setFixedHeight(1);
  sep->setStyleSheet("background: #2d4a6a;");
  v->addWidget(sep);
  v->addSpacing(8);

  auto* body = new QHBoxLayout;
  body->setSpacing(8);
  // Rows are made as they are shown, so any number of templates opens at once.
  rows_ = new TemplateRows(store_.list(), false, "  ", this);
  list_ = new QListView;
  list_->setObjectName("template_list");
  list_->setModel(rows_);
  // The view may measure one row and take its height for the rest, instead of asking for the size
  // of each template.
  list_->setUniformItemSizes(true);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setFont(chrome_font(10));
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setStyleSheet(QString("QListView { background: #111827; color: #e2e8f0; border: none; }"
                               "QListView::item:selected { background: %1; color: #e2e8f0; }")
                           .arg(CHROME.ACTION));
  body->addWidget(list_, 1);
  auto* detail = new QFrame;
  detail->setObjectName("template_detail");
  detail->setFixedWidth(240);
  detail->setStyleSheet("QFrame#template_detail { background: #1a2236; }");
  auto* dv = new QVBoxLayout(detail);
  dv->setContentsMargins(10, 12, 10, 8);
  dv->setSpacing(0);
  det_name_ = detail_label(CHROME.ACCENT, 11, true, true);
  det_kat_ = detail_label(CHROME.HINT, 9, false, false);
  det_info_ = detail_label("#d1d5db", 8, false, true);
  det_patch_ = detail_label("#52b788", 8, false, true);
  dv->addWidget(det_name_);
  dv->addSpacing(2);
  dv->addWidget(det_kat_);
  dv->addSpacing(4);
  dv->addWidget(det_info_);
  dv->addSpacing(4);
  dv->addWidget(det_patch_);
  dv->addStretch(1);
  body->addWidget(detail);
  v->addLayout(body, 1);
  v->addSpacing(8);

  // The selection model belongs to the model set above, so a later setModel() would leave these
  // connections on the old one. Both signals are needed because selected() looks at the current
  // row and at whether it is selected: a Ctrl-click can deselect a row that stays current, which
  // changes only the selection.
  connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { show_details(); });
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { show_details(); });
  // Mouse events of a scrolling view arrive at its viewport, so the filter sits there and not on
  // the list.
  list_->viewport()->installEventFilter(this);

  auto* bf = new QHBoxLayout;
  bf->setSpacing(6);
  auto button = [](const QString& text, std::string_view colour, const char* name) {
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    b->setFont(chrome_font(9));
    b->setStyleSheet(flat_button_style({colour, "white", 8, 3}));
    b->setCursor(Qt::PointingHandCursor);
    // Push buttons in a QDialog are auto-default, so Return could otherwise trigger one of them,
    // such as Delete.
    b->setAutoDefault(false);
    return b;
  };
  auto* edit_b = button(qstr(T("vw_edit")), CHROME.ACTION, "vw_edit");
  auto* new_b = button(qstr(T("vw_new")), CHROME.CONFIRM, "vw_new");
  auto* from_b = button(qstr(T("vw_from_node")), CHROME.FIELD, "vw_from_node");
  auto* up_b = button("↑", CHROME.FIELD, "vw_up");
  auto* down_b = button("↓", CHROME.FIELD, "vw_down");
  auto* del_b = button(qstr(T("vw_delete")), CHROME.DANGER, "vw_delete");
  auto* close_b = button(qstr(T("vw_close")), CHROME.FIELD, "vw_close");
  connect(edit_b, &QPushButton::clicked, this, [this] { edit(); });
  connect(new_b, &QPushButton::clicked, this, [this] { new_blank(); });
  connect(from_b, &QPushButton::clicked, this, [this] { new_from_node(); });
  connect(up_b, &QPushButton::clicked, this, [this] { move(-1); });
  connect(down_b, &QPushButton::clicked, this, [this] { move(1); });
  connect(del_b, &QPushButton::clicked, this, [this] { remove(); });
  connect(close_b, &QPushButton::clicked, this, [this] { accept(); });
  for (QPushButton* b : {edit_b, new_b, from_b, up_b, down_b, del_b}) bf->addWidget(b);
  bf->addStretch(1);
  bf->addWidget(close_b);
  v->addLayout(bf);

  // Starts on the first template; with an empty store this selects nothing and clears the pane.
  refresh_list(0);
}

// A current row alone is not enough, since it can be deselected and still be current. Edit, move
// and delete then see no selection and do nothing.
std::optional<std::size_t> TemplateManager::selected() const {
  const QModelIndex cur = list_->currentIndex();
  if (!cur.isValid() || !list_->selectionModel()->isSelected(cur)) return std::nullopt;
  return static_cast<std::size_t>(cur.row());
}

// The model reset drops the view's selection, so the row has to be chosen again after reload().
// The index is clamped to the last row: 5 in a store of three templates selects row 2.
void TemplateManager::refresh_list(std::optional<std::size_t> select_idx) {
  rows_->reload();
  if (select_idx && store_.size() > 0) {
    const QModelIndex idx = rows_->index(static_cast<int>(std::min(*select_idx, store_.size() - 1)));
    list_->setCurrentIndex(idx);
    list_->scrollTo(idx);
  } else {
    list_->setCurrentIndex(QModelIndex());
  }
  // Called directly because a reset clears the selection without sending its signals; with no row
  // chosen afterwards, the pane would keep the old texts.
  show_details();
}

void TemplateManager::show_details() {
  const auto idx = selected();
  // The store changes before the model is reloaded, so a row number can briefly lie past the end
  // of the store.
  if (!idx || *idx >= store_.size()) {
    for (QLabel* l : {det_name_, det_kat_, det_info_, det_patch_}) l->clear();
    return;
  }
  const Json& t = store_.at(*idx);
  // The narrow pane shows a few hundred characters; laying out a text of megabytes would stall the window.
  auto shown = [](const std::string& s) { return qstr(cp_left(s, kDetailChars)); };
  // The name is cut by template_row_name() itself through its limit; the other three texts are cut
  // by shown().
  det_name_->setText(qstr(template_row_name(t, kDetailChars)));
  det_kat_->setText(shown(template_kat_line(t)));
  det_info_->setText(shown(template_info(t)));
  det_patch_->setText(shown(template_patch_lines(t)));
}

// Only informs the user. Nothing is rolled back, and callers go on to refresh the list from the
// store as it now stands.
void TemplateManager::report(const Status& saved) {
  if (!saved && ports_.boxes) {
    ports_.boxes->error("Fehler", "Vorlagen konnten nicht gespeichert werden:\n" + saved.error);
  }
}

bool TemplateManager::eventFilter(QObject* watched, QEvent* e) {
  if (watched == list_->viewport() && e->type() == QEvent::MouseButtonDblClick) {
    // A double-click below the last row edits the last template, as the nearest row.
    int row = list_->indexAt(static_cast<QMouseEvent*>(e)->position().toPoint()).row();
    // A click outside the rows gives row -1, which becomes the last row. With no rows it stays -1,
    // and the check below skips the edit.
    if (row < 0) row = rows_->rowCount() - 1;
    if (row >= 0) {
      list_->setCurrentIndex(rows_->index(row));
      edit_row(static_cast<std::size_t>(row));
    }
    // The event ends here even when no row was edited, so the view does not handle the
    // double-click as well.
    return true;
  }
  return Dialog::eventFilter(watched, e);
}

void TemplateManager::edit() {
  if (auto idx = selected()) edit_row(*idx);
}

// Does nothing for an index past the end or without an editor. The editor works on a form made
// from the template, so the store stays untouched until an answer comes back.
void TemplateManager::edit_row(std::size_t idx) {
  if (idx >= store_.size() || !ports_.editor) return;
  auto answer = ports_.editor->edit(DeviceForm(template_device(store_.at(idx))));
  // Closing the editor without an answer changes nothing and writes nothing. The template is
  // fetched from the store again below instead of holding a reference while the editor runs.
  if (!answer) return;
  // A building, room, address, background colour or bridges entered here are not kept in a template.
  write_back(store_.at(idx), TemplateFields{answer->name, answer->kategorie, answer->status, answer->info,
                                            answer->patch_entries, answer->icon_b64, answer->border_color});
  // write_back() alters the entry in place, so the file needs its own save here; append(), move()
  // and remove() report a status themselves.
  report(store_.save());
  refresh_list(idx);
}

// The blank template joins the store before the editor opens. Leaving the editor without an answer
// therefore keeps it in the list under its default name.
void TemplateManager::new_blank() {
  report(store_.append(new_blank_template(T("vw_new_name"))));
  const std::size_t idx = store_.size() - 1;
  refresh_list(idx);
  edit_row(idx);
}

void TemplateManager::new_from_node() {
  // Calling an empty std::function throws, so a missing callback is treated like an empty canvas
  // selection.
  const Node* n = ports_.selected_node ? ports_.selected_node() : nullptr;
  if (!n) {
    if (ports_.boxes) ports_.boxes->info("Hinweis", "Bitte zuerst ein Gerät auf der Canvas auswählen.");
    return;
  }
  report(store_.append(template_from_node(*n)));
  // The new template is last and becomes the selected row; unlike new_blank(), this does not open
  // the editor.
  refresh_list(store_.size() - 1);
}

// The store decides whether the step is possible and returns the new index, so the selection
// follows the moved template. Without a result there is neither a report nor a refresh.
void TemplateManager::move(int delta) {
  const auto idx = selected();
  if (!idx) return;
  Status saved;
  if (auto moved = store_.move(*idx, delta, saved)) {
    report(saved);
    refresh_list(*moved);
  }
}

void TemplateManager::remove() {
  const auto idx = selected();
  // Deleting requires a confirmed question, so without message boxes nothing is deleted.
  if (!idx || !ports_.boxes) return;
  const std::string name = template_name(store_.at(*idx));
  if (!ports_.boxes->ask_yes_no("Löschen", "Vorlage '" + name + "' wirklich löschen?")) return;
  report(store_.remove(*idx));
  // Selects the row above the deleted one: deleting row 3 selects row 2, and deleting row 0
  // selects the new row 0. An emptied store selects nothing, which clears the pane.
  if (store_.size() > 0)
    refresh_list(*idx > 0 ? *idx - 1 : 0);
  else
    refresh_list(std::nullopt);
}

}  // namespace kolvera

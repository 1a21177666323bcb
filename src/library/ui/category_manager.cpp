/*
 * Builds a fixed-size dialog that lists the categories, adds one from a text field and deletes the
 * selected one, working directly on the caller's list. Functions such as add_kategorie and
 * kategorie_of_row decide what a name or a row means, and the class turns their answers into
 * saving, redrawing and messages. A successful change runs in a set order: list, save_config,
 * refresh, status. Rows are matched to categories by position, so the display must be rebuilt
 * after a change and before the next selection is read.
 */
#include "library/ui/category_manager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/texts.h"
#include "common/theme.h"
#include "library/categories.h"
#include "widgets/chrome_style.h"
#include "widgets/window_tools.h"

namespace kolvera {
namespace {

QPushButton* button(const QString& text, const char* bg) {
  auto* b = new QPushButton(text);
  b->setStyleSheet(flat_button_style({bg, "white", 6, 2}));
  b->setFont(chrome_font(9));
  b->setCursor(Qt::PointingHandCursor);
  // Buttons in a Qt dialog are auto-default, so without this Return in the entry field would press
  // one of them.
  b->setAutoDefault(false);
  return b;
}

}  // namespace

// `list` is kept by reference, not copied, so it must outlive the window; changes reach the
// caller's vector at once.
CategoryManager::CategoryManager(QWidget* parent, std::vector<std::string>& list, CategoryManagerPorts ports)
    : Dialog(parent), list_(list), ports_(std::move(ports)) {
  setWindowTitle(qstr(T("dlg_kat_title")));
  setStyleSheet(QString("QDialog{background:%1;}").arg(CHROME.PANEL));
  auto_size_dialog(this, 380, 380);
  // Freezes the size auto_size_dialog has just set, so it has to come after that call.
  setFixedSize(size());
  set_icon(this, parent);

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(16, 18, 16, 14);
  root->setSpacing(0);
  auto* heading = new QLabel(QStringLiteral("KATEGORIEN VERWALTEN"));
  heading->setFont(chrome_font(11, true));
  heading->setStyleSheet(QString("color:%1;").arg(CHROME.ACCENT));
  heading->setAlignment(Qt::AlignHCenter);
  root->addWidget(heading);
  root->addSpacing(4);
  auto* hint = new QLabel(qstr(T("kat_std_hint")));
  hint->setFont(chrome_font(8));
  hint->setStyleSheet(QStringLiteral("color:#6b7280;"));
  hint->setAlignment(Qt::AlignHCenter);
  root->addWidget(hint);
  root->addSpacing(8);
  auto* sep = new QFrame;
  sep->setFixedHeight(1);
  sep->setStyleSheet(QStringLiteral("background:#2d4a6a;"));
  root->addWidget(sep);
  root->addSpacing(8);

  lb_ = new QListWidget;
  lb_->setFont(chrome_font(10));
  lb_->setSelectionMode(QAbstractItemView::SingleSelection);
  lb_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  lb_->setStyleSheet(QString("QListWidget{background:#111827;color:#e2e8f0;border:none;}"
                             "QListWidget::item:selected{background:%1;color:#e2e8f0;}")
                         .arg(CHROME.ACTION));
  lb_->setMinimumHeight(QFontMetrics(lb_->font()).height() * 12);
  root->addWidget(lb_, 1);
  refresh();

  auto* add_f = new QHBoxLayout;
  auto* lbl = new QLabel(qstr(T("kat_new")));
  lbl->setFont(chrome_font(9));
  lbl->setStyleSheet(QString("color:%1;").arg(CHROME.HINT));
  add_f->addWidget(lbl);
  add_f->addSpacing(6);
  entry_ = new QLineEdit;
  entry_->setFont(chrome_font(9));
  entry_->setStyleSheet(QString("QLineEdit{background:%1;color:white;border:none;}").arg(CHROME.FIELD));
  // Room for about 18 digits plus 6 pixels: at 7 pixels per digit that is 132.
  entry_->setFixedWidth(QFontMetrics(entry_->font()).horizontalAdvance(QLatin1Char('0')) * 18 + 6);
  add_f->addWidget(entry_);
  add_f->addSpacing(6);
  auto* add_btn = button(qstr(T("kat_add")), CHROME.ACTION);
  connect(add_btn, &QPushButton::clicked, this, [this] { add(); });
  add_f->addWidget(add_btn);
  add_f->addStretch(1);
  root->addSpacing(8);
  root->addLayout(add_f);
  root->addSpacing(4 + 4);
  auto* del = button(qstr(T("kat_delete")), CHROME.DANGER);
  connect(del, &QPushButton::clicked, this, [this] { delete_selected(); });
  root->addWidget(del, 0, Qt::AlignHCenter);
  root->addSpacing(2 + 2);
  auto* close_btn = button(qstr(T("btn_close")), CHROME.FIELD);
  connect(close_btn, &QPushButton::clicked, this, [this] { reject(); });
  root->addWidget(close_btn, 0, Qt::AlignHCenter);
}

// The row order produced here is what delete_selected relies on when it passes a row number to
// kategorie_of_row.
void CategoryManager::refresh() {
  lb_->clear();
  for (const std::string& row : kategorie_rows(list_)) lb_->addItem(qstr(row));
  lb_->clearSelection();
  lb_->scrollToTop();
}

void CategoryManager::add() {
  const KategorieAdd r = add_kategorie(list_, entry_->text().toStdString());
  if (r.added) {
    if (ports_.save_config) ports_.save_config();
    // Cleared only on success, so a refused name stays in the field for correction.
    entry_->clear();
    refresh();
  }
  // Outside the success branch, so the reason for a refusal is reported as well.
  if (!r.status.empty() && ports_.status) ports_.status(r.status);
}

void CategoryManager::delete_selected() {
  const QList<QListWidgetItem*> sel = lb_->selectedItems();
  if (sel.isEmpty()) return;
  // The row's text is not used as the name, because built-in rows carry a padlock; the position is
  // translated back instead.
  const std::optional<std::string> name =
      kategorie_of_row(list_, static_cast<std::size_t>(lb_->row(sel.front())));
  if (!name) return;
  if (is_standard_kategorie(*name)) {
    if (ports_.boxes) ports_.boxes->warning("Hinweis", kategorie_standard_warning(*name));
    return;
  }
  // With no message boxes the question cannot be asked, and nothing is deleted.
  if (!ports_.boxes || !ports_.boxes->ask_yes_no("Löschen", kategorie_delete_question(*name))) return;
  remove_kategorie(list_, *name);
  if (ports_.save_config) ports_.save_config();
  refresh();
  // `name` is a separate string, so it is still usable after the category has left the list.
  if (ports_.status) ports_.status(kategorie_deleted_text(*name));
}

}  // namespace kolvera

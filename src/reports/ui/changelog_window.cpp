/*
 * Builds a dialog around a text box that refill() writes from scratch out of whatever entries_()
 * returns at that moment. The constructor fills it once, and add_entry() again after each
 * addition, so the box holds no state of its own that could drift from the history. A new entry
 * takes the long way round: the field's text goes through manual_change_text(), then to the add_
 * callback, and comes back only when entries_() is read again. Both callbacks must therefore work
 * on the same history.
 */
#include "reports/ui/changelog_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include "common/texts.h"
#include "common/theme.h"
#include "model/changelog.h"
#include "widgets/window_tools.h"

namespace kolvera {

namespace {
// Passes the length along, so a zero byte inside the string does not end the text early.
QString q(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
}  // namespace

ChangelogWindow::ChangelogWindow(QWidget* parent, EntriesFn entries, AddFn add)
    : Dialog(parent), entries_(std::move(entries)), add_(std::move(add)) {
  // The style sheet's first selector matches this name; the header and both buttons are tied to
  // their rules the same way.
  setObjectName("changelog_window");
  setWindowTitle(q(T("dlg_changelog_title")));
  // Each arg() replaces the lowest-numbered marker left, wherever it occurs, so the four calls
  // must stay in marker order: PANEL fills both places of %1, FIELD both of %3.
  setStyleSheet(
      QString(
          "QDialog#changelog_window { background: %1; }"
          "QLabel#cl_header { background: %1; color: %2; font-family: 'Segoe UI'; font-size: 10pt;"
          " font-weight: bold; }"
          "QTextEdit { background: #111827; color: #d1d5db; border: none; font-family: 'Segoe UI'; "
          "font-size: 9pt; }"
          "QLineEdit { background: %3; color: white; border: none; font-family: 'Segoe UI'; font-size: 9pt;"
          " padding: 3px; }"
          "QPushButton { color: white; border: none; font-family: 'Segoe UI'; font-size: 9pt; padding: 4px "
          "10px; }"
          "QPushButton#cl_add { background: %4; }"
          "QPushButton#cl_close { background: %3; }")
          .arg(CHROME.PANEL)
          .arg(CHROME.ACCENT)
          .arg(CHROME.FIELD)
          .arg(CHROME.ACTION));
  // Sized before the content exists, so it opens at its minimum size whatever the history holds.
  auto_size_dialog(this, 560, 480);
  setMinimumSize(480, 420);
  set_icon(this, parent);

  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);

  auto* header = new QLabel(q(T("cl_header")), this);
  header->setObjectName("cl_header");
  header->setTextFormat(Qt::PlainText);
  header->setAlignment(Qt::AlignHCenter);
  header->setContentsMargins(0, 14, 0, 6);
  v->addWidget(header);

  list_ = new QTextEdit(this);
  list_->setObjectName("cl_list");
  list_->setAcceptRichText(false);
  list_->setLineWrapMode(QTextEdit::WidgetWidth);
  // Breaks even inside a word: with the horizontal bar off, a long unbroken path would otherwise
  // run out of sight.
  list_->setWordWrapMode(QTextOption::WrapAnywhere);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* list_row = new QHBoxLayout;
  list_row->setContentsMargins(14, 0, 14, 8);
  list_row->addWidget(list_);
  v->addLayout(list_row, 1);

  entry_ = new QLineEdit(this);
  entry_->setObjectName("cl_entry");
  add_btn_ = new QPushButton(q(T("cl_add_btn")), this);
  add_btn_->setObjectName("cl_add");
  add_btn_->setCursor(Qt::PointingHandCursor);
  auto* entry_row = new QHBoxLayout;
  entry_row->setContentsMargins(14, 0, 14, 8);
  entry_row->setSpacing(6);
  entry_row->addWidget(entry_, 1);
  entry_row->addWidget(add_btn_);
  v->addLayout(entry_row);

  close_btn_ = new QPushButton(q(T("btn_close")), this);
  close_btn_->setObjectName("cl_close");
  close_btn_->setCursor(Qt::PointingHandCursor);
  auto* close_row = new QHBoxLayout;
  close_row->setContentsMargins(0, 0, 0, 12);
  close_row->addStretch(1);
  close_row->addWidget(close_btn_);
  close_row->addStretch(1);
  v->addLayout(close_row);

  // Needs list_ to exist and calls entries_() while still constructing, so that callback must not
  // be empty.
  refill();

  connect(add_btn_, &QPushButton::clicked, this, [this] { add_entry(); });
  connect(close_btn_, &QPushButton::clicked, this, [this] { accept(); });
  disable_default_buttons();
  // The field does not take the focus when the window opens; Return in it adds nothing.
  add_btn_->setFocus();
}

void ChangelogWindow::refill() {
  list_->setReadOnly(false);
  list_->clear();
  QTextCursor c(list_->document());
  QTextCharFormat normal;
  QTextCharFormat stamp;
  stamp.setFontWeight(QFont::Bold);
  stamp.setForeground(QColor(CHROME.ACCENT));
  const std::vector<ChangeEntryText> shown = changelog_newest_first(entries_());
  if (shown.empty()) {
    c.insertText(q(T("cl_empty")), normal);
  } else {
    bool first = true;
    for (const ChangeEntryText& e : shown) {
      // A break goes before every entry but the first, so three entries of one line each give
      // three paragraphs and no blank one at the end.
      if (!first) c.insertBlock();
      first = false;
      // Inserted as text: whatever a file holds is never read as markup.
      c.insertText(q(e.ts) + "  ", stamp);
      c.insertText(q(e.msg), normal);
    }
  }
  // The text went in through a separate cursor; moving the box's own one to the start scrolls the
  // newest entry into view.
  list_->moveCursor(QTextCursor::Start);
  list_->setReadOnly(true);
}

void ChangelogWindow::add_entry() {
  std::optional<std::string> msg = manual_change_text(entry_->text().toStdString());
  if (!msg) return;
  // Calling an empty std::function would throw, hence the test.
  if (add_) add_(*msg);
  entry_->clear();
  // Has to follow add_, since the list is read from the history and not from the field.
  refill();
}

void show_changelog(QWidget* parent, ChangelogWindow::EntriesFn entries, ChangelogWindow::AddFn add) {
  ChangelogWindow w(parent, std::move(entries), std::move(add));
  w.exec();
}

}  // namespace kolvera

/*
 * Builds the three windows of an update: the offer, the download progress and the wait for a
 * check. They share setup_window() for size, modality and look, and the two waiting windows share
 * add_cancel(). None of them touches the network: they report through the callbacks given to their
 * constructors, and the owner feeds the progress window through set_percent(). Version and notes
 * are read from the JSON document by document_text() and release_notes().
 */
#include "help/ui/update_windows.h"

#include <algorithm>
#include <cmath>

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/texts.h"
#include "common/theme.h"
#include "help/ui/help_style.h"
#include "help/version.h"
#include "widgets/window_tools.h"

namespace kolvera {

using namespace help_ui;

namespace {

void setup_window(Dialog* d, QWidget* parent, const std::string& title, int w, int h) {
  d->setWindowTitle(qstr(title));
  d->setWindowModality(Qt::ApplicationModal);
  // The window frees itself after closing, so it must be created with new, and an owner must not
  // keep a plain pointer to it.
  d->setAttribute(Qt::WA_DeleteOnClose);
  paint_background(d);
  d->setFixedSize(w, h);
  set_icon(d, parent);
}

// Cancel, Escape and the window's close button all end the request the window waits for.
void add_cancel(Dialog* d, QVBoxLayout* v, std::function<void()> on_cancel) {
  QPushButton* cancel = flat_button(d, qstr(T("btn_cancel")), "#e2e8f0", CHROME.FIELD, 9, false, 10, 4);
  cancel->setObjectName("cancel");
  // The button only closes the window. The callback hangs on finished, so a close made by the
  // program runs it too, and the callback has to cope with a request that is already over.
  QObject::connect(cancel, &QPushButton::clicked, d, &QWidget::close);
  QObject::connect(d, &QDialog::finished, d, [on_cancel = std::move(on_cancel)] {
    if (on_cancel) on_cancel();
  });
  v->addWidget(cancel, 0, Qt::AlignHCenter);
}

// Wraps a widget in a row with equal left and right margins, since the windows' own layouts have
// none.
QHBoxLayout* padded(QWidget* w, int side) {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(side, 0, side, 0);
  row->addWidget(w);
  return row;
}

}  // namespace

// Gives `missing` when the document is no object or lacks the key. A version stored as the number
// 3 shows as "3", and a null value as "null", not as missing.
std::string document_text(const Json& info, const char* key, const std::string& missing) {
  if (!info.is_object() || !info.contains(key)) return missing;
  const Json& v = info[key];
  return v.is_string() ? v.get<std::string>() : v.dump();
}

std::string release_notes(const Json& info) {
  // The interface language is read off a translated text: "Hilfe" means German, and any other word
  // selects the English notes.
  const char* key = T("m_help") == "Hilfe" ? "changelog_de" : "changelog_en";
  if (info.is_object() && info.contains(key)) return document_text(info, key, "");
  return document_text(info, "changelog_de", "");
}

UpdateDialog::UpdateDialog(QWidget* parent, const Json& info,
                           std::function<void(const std::string&)> on_install)
    : Dialog(parent, false) {
  setup_window(this, parent, T("upd_available_title"), 420, 320);
  // The values are copied out here, so the document need not outlive the constructor.
  const std::string offered = document_text(info, "version", "?");
  const std::string url = document_text(info, "download_url", "");
  const std::string notes = release_notes(info);

  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);
  v->addSpacing(20);
  QLabel* heading = label(this, qstr(T("upd_available_title")), "#e94560", 13, true);
  heading->setAlignment(Qt::AlignCenter);
  v->addWidget(heading);
  v->addSpacing(4);
  QLabel* msg = label(this, qstr(T("upd_available_msg", offered, VERSION)), "#e2e8f0", 10);
  msg->setObjectName("message");
  msg->setAlignment(Qt::AlignCenter);
  v->addWidget(msg);
  v->addSpacing(12);
  v->addLayout(padded(rule(this, CHROME.FIELD), 24));
  v->addSpacing(12);
  if (!notes.empty()) {
    QLabel* caption = label(this, qstr(T("upd_changelog")), CHROME.HINT, 9, true);
    caption->setObjectName("notes_caption");
    v->addLayout(padded(caption, 24));
    v->addSpacing(4);
    notes_ = new QPlainTextEdit(this);
    notes_->setObjectName("notes");
    notes_->setPlainText(qstr(notes));  // text from the server: never rich text
    notes_->setReadOnly(true);
    notes_->setWordWrapMode(QTextOption::WordWrap);
    notes_->setFont(chrome_font(9));
    // Shows an arrow in place of the text-editing cursor, as the notes cannot be edited.
    notes_->viewport()->setCursor(Qt::ArrowCursor);
    notes_->setFrameShape(QFrame::NoFrame);
    notes_->setStyleSheet("QPlainTextEdit { color: #d1d5db; background: #111827; padding: 4px 6px; }");
    v->addLayout(padded(notes_, 24), 1);
    v->addSpacing(12);
  } else {
    // With no notes to fill the fixed height, the stretch keeps the buttons at the bottom.
    v->addStretch(1);
  }
  v->addLayout(padded(rule(this, CHROME.FIELD), 24));
  v->addSpacing(10);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  buttons->addStretch(1);
  QPushButton* install = flat_button(this, qstr(T("upd_btn_install")), "white", "#e94560", 10, true, 18, 6);
  install->setObjectName("install");
  QPushButton* later = flat_button(this, qstr(T("upd_btn_later")), "#e2e8f0", CHROME.FIELD, 10, false, 18, 6);
  later->setObjectName("later");
  buttons->addWidget(install);
  buttons->addWidget(later);
  buttons->addStretch(1);
  v->addLayout(buttons);
  v->addSpacing(16);

  connect(later, &QPushButton::clicked, this, &QWidget::close);
  connect(install, &QPushButton::clicked, this, [this, url, on_install = std::move(on_install)] {
    // Closing first takes the modal window away before the installer callback runs. The deletion
    // it triggers is deferred to the event loop, so the captured values are still valid on the
    // next line.
    close();
    if (on_install) on_install(url);
  });
}

ProgressWindow::ProgressWindow(QWidget* parent, std::function<void()> on_cancel) : Dialog(parent, true) {
  setup_window(this, parent, T("upd_downloading"), 360, 120);
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);
  v->addSpacing(20);
  QLabel* title = label(this, qstr(T("upd_downloading")), "#e2e8f0", 10);
  title->setAlignment(Qt::AlignCenter);
  v->addWidget(title);
  v->addSpacing(6);
  bar_ = new QProgressBar(this);
  bar_->setRange(0, 1000);  // tenths of a percent
  bar_->setValue(0);
  bar_->setTextVisible(false);
  bar_->setFixedWidth(300);
  v->addWidget(bar_, 0, Qt::AlignHCenter);
  v->addSpacing(4);
  // Stays at "0 %" while no progress is reported, as with a server that does not announce the
  // installer's length.
  percent_ = label(this, "0 %", CHROME.HINT, 9);
  percent_->setAlignment(Qt::AlignCenter);
  v->addWidget(percent_);
  v->addStretch(1);
  add_cancel(this, v, std::move(on_cancel));
  v->addSpacing(6);
}

void ProgressWindow::set_percent(double percent) {
  // The bar counts tenths: 45.67 becomes 456.7 and then 457. A half goes to the even neighbour in
  // the default rounding mode, so 12.25 becomes 122. Values outside 0 to 100 are clamped to the
  // bar's ends.
  bar_->setValue(static_cast<int>(std::nearbyint(std::clamp(percent, 0.0, 100.0) * 10)));
  percent_->setText(qstr(T("upd_download_progress", percent)));
}

// Shows no progress; it stands only until the owner closes it or the user gives up.
WaitWindow::WaitWindow(QWidget* parent, std::function<void()> on_cancel) : Dialog(parent, true) {
  setup_window(this, parent, T("upd_checking"), 300, 90);
  auto* v = new QVBoxLayout(this);
  QLabel* l = label(this, qstr(T("upd_checking")), "#e2e8f0", 10);
  l->setAlignment(Qt::AlignCenter);
  v->addWidget(l);
  add_cancel(this, v, std::move(on_cancel));
}

}  // namespace kolvera

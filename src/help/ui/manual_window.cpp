/*
 * Lays out the manual window and fills its text area from the manual's sections, one write() call
 * per section, in the constructor. A link line becomes an anchor with a private address scheme; a
 * click on it comes back through anchorClicked, is mapped to a manual folder and goes through
 * show_folder() to open_path(). The opener is held by reference and the message boxes by pointer,
 * so both must outlive the window.
 */
#include "help/ui/manual_window.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QVBoxLayout>

#include "common/texts.h"
#include "common/theme.h"
#include "help/ui/folder_opener.h"
#include "help/ui/help_style.h"
#include "widgets/show_folder.h"
#include "widgets/window_tools.h"

namespace kolvera {

using namespace help_ui;

namespace {

QTextCharFormat text_format(const char* colour, int points, bool bold) {
  QTextCharFormat f;
  f.setForeground(QColor(colour));
  f.setFont(chrome_font(points, bold));
  return f;
}

// Marks the anchors made by write(); the click handler ignores addresses with another scheme.
const QString kLinkScheme = QStringLiteral("kolvera-folder");

}  // namespace

std::string manual_folder_path(ManualFolder f) {
  return (QDir::homePath() + "/Documents/Kolvera/" + qstr(manual_folder_name(f))).toStdString();
}

ManualWindow::ManualWindow(QWidget* parent, FolderOpener& opener, const std::string& lang,
                           MessageBoxes* boxes)
    : Dialog(parent, false), opener_(opener), boxes_(boxes) {
  setWindowTitle(qstr(T("dlg_manual_title")));
  setWindowModality(Qt::ApplicationModal);
  paint_background(this);
  setSizeGripEnabled(true);
  // Sized before there is content, so it opens at its minimum size whatever the text holds.
  auto_size_dialog(this, 640, 600);
  set_icon(this, parent);

  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);
  v->addSpacing(16);
  QLabel* header = label(this, QString::fromUtf8("📖  ") + qstr(T("dlg_manual_title")), HEADING, 12, true);
  header->setAlignment(Qt::AlignCenter);
  v->addWidget(header);
  v->addSpacing(8);
  auto* rule_row = new QHBoxLayout;
  rule_row->setContentsMargins(16, 0, 16, 0);
  rule_row->addWidget(rule(this, RULE));
  v->addLayout(rule_row);
  v->addSpacing(4);

  text_ = new QTextBrowser(this);
  text_->setObjectName("manual_text");
  // The browser would otherwise try to load the clicked address itself and leave the manual's
  // text. The anchorClicked signal still comes.
  text_->setOpenLinks(false);
  text_->setOpenExternalLinks(false);
  text_->setFrameShape(QFrame::NoFrame);
  text_->setLineWrapMode(QTextEdit::WidgetWidth);
  text_->setWordWrapMode(QTextOption::WordWrap);
  text_->setFont(chrome_font(9));
  text_->setStyleSheet(
      QString("QTextBrowser { background: %1; color: #d1d5db; padding: 10px 14px; }").arg(TEXT_AREA_BG));
  connect(text_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
    if (url.scheme() != kLinkScheme) return;
    // The path is the word write() put after the scheme: "kolvera-folder:images" gives "images".
    // The two places must use the same word, since anything else is taken as the projects folder.
    const ManualFolder f = url.path() == "images" ? ManualFolder::images : ManualFolder::projects;
    show_folder(manual_folder_path(f), boxes_,
                [this](const std::string& p) { return open_path(opener_, p); });
  });
  auto* body = new QHBoxLayout;
  body->setContentsMargins(12, 0, 12, 0);
  body->addWidget(text_);
  // The stretch of 1 gives the text area the extra height when the window is enlarged.
  v->addLayout(body, 1);
  v->addSpacing(4);

  for (const ManualSection& s : manual_sections(lang)) write(s);
  // Inserting at the end can carry the browser's own cursor along, so the view is set back to the
  // top.
  text_->moveCursor(QTextCursor::Start);
  text_->setReadOnly(true);

  v->addSpacing(10);
  QPushButton* close = flat_button(this, qstr(T("btn_close")), "white", CHROME.ACTION, 9, true, 6, 2);
  close->setObjectName("close");
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  v->addWidget(close, 0, Qt::AlignHCenter);
  v->addSpacing(10);
}

// Appends one section at the end of the document, so the order of the calls is the order on
// screen.
void ManualWindow::write(const ManualSection& s) {
  QTextCursor c(text_->document());
  c.movePosition(QTextCursor::End);
  const QTextCharFormat h = text_format(HEADING, 10, true);
  const QTextCharFormat n = text_format("#d1d5db", 9, false);
  const QTextCharFormat k = text_format("#facc15", 9, true);
  // Every heading has an empty line above it, so the text itself begins with one.
  c.insertText("\n" + qstr(s.heading) + "\n", h);
  for (const ManualLine& line : s.lines) {
    switch (line.kind) {
      case ManualLine::Kind::note:
        c.insertText("  " + qstr(line.text) + "\n", n);
        break;
      case ManualLine::Kind::key:
        // Separate inserts keep the indent and the description in the normal format; only the key
        // itself is bold and yellow.
        c.insertText("  ", n);
        c.insertText(qstr(line.text), k);
        c.insertText(QString::fromUtf8("  –  ") + qstr(line.description) + "\n", n);
        break;
      case ManualLine::Kind::link: {
        QTextCharFormat a = text_format("#52b788", 9, false);
        a.setFontUnderline(true);
        a.setAnchor(true);
        a.setAnchorHref(kLinkScheme + ":" + (line.folder == ManualFolder::images ? "images" : "projects"));
        // The indent and the line end stay outside the anchor format, so only the icon and the
        // link's text can be clicked.
        c.insertText("  ", n);
        c.insertText(QString::fromUtf8("📂  ") + qstr(line.text), a);
        c.insertText("\n", n);
        break;
      }
    }
  }
}

void show_manual(QWidget* parent, FolderOpener& opener, MessageBoxes* boxes) {
  // The window lives on the stack, and exec() returns only once it is closed, so the caller's
  // references stay valid throughout.
  ManualWindow w(parent, opener, language(), boxes);
  w.exec();
}

}  // namespace kolvera

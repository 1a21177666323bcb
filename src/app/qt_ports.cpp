#include "app/qt_ports.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QTreeView>

#include "widgets/chrome_style.h"
#include "widgets/window_tools.h"

namespace kolvera {

namespace {

// Qt's file model formats sizes and dates in the system locale; the program's dialogs speak the
// interface language.
class LocalizedFileModel : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  QVariant data(const QModelIndex& index, int role) const override {
    auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
    if (role == Qt::DisplayRole && files && (index.column() == 1 || index.column() == 3)) {
      const QModelIndex s = mapToSource(index);
      if (index.column() == 3) return QLocale().toString(files->lastModified(s), QLocale::ShortFormat);
      if (!files->isDir(s)) return QLocale().formattedDataSize(files->size(s));
    }
    return QIdentityProxyModel::data(index, role);
  }
};

QString filter_text(const std::vector<FileFilter>& filters) {
  return qstr(qt_filter_string(filters));
}

}  // namespace

void prepare_file_dialog(QFileDialog& dlg) {
  auto_size_dialog(&dlg, FILE_DIALOG_W, FILE_DIALOG_H);
  // Only Qt's own dialog has these widgets; a native one keeps its own looks.
  auto* view = dlg.findChild<QTreeView*>("treeView");
  if (!view) return;
  dlg.setProxyModel(new LocalizedFileModel(&dlg));
  QHeaderView* header = view->header();
  header->setStretchLastSection(false);
  header->setSectionResizeMode(QHeaderView::ResizeToContents);
  header->setSectionResizeMode(0, QHeaderView::Stretch);
}

std::vector<std::string> QtFileChooser::open(const OpenFileRequest& r, bool many) {
  // The window the dialog was opened from: the main window, or a window of the program over it.
  const QPointer<QWidget> came_from = QApplication::activeWindow();
  auto* dlg = new QFileDialog(parent_, qstr(r.title), qstr(r.start_dir), filter_text(r.filters));
  // Taking the dialog down (its file model and watcher, its saved state) takes a while: that waits
  // until the window has shown what the choice started, such as an opened project.
  const auto take_down = qScopeGuard([came_from, dlg] {
    // The name field's completion list is a window of its own that takes every key while it is shown,
    // and it stays up when Return in it chooses the file: it goes now, not with the dialog, and neither a
    // folder read later nor a key that still reaches the field opens it again.
    for (QCompleter* c : dlg->findChildren<QCompleter*>()) {
      c->popup()->hide();
      c->setCompletionMode(QCompleter::InlineCompletion);
    }
    dlg->hide();
    // Keys typed next belong to the window the dialog came from, also where no window manager hands
    // it the focus back.
    if (came_from && came_from->isVisible()) came_from->activateWindow();
    QTimer::singleShot(500, dlg, &QObject::deleteLater);
  });
  dlg->setFileMode(many ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  prepare_file_dialog(*dlg);
  std::vector<std::string> out;
  if (dlg->exec() != QDialog::Accepted) return out;
  for (const QString& p : dlg->selectedFiles()) out.push_back(p.toStdString());
  return out;
}

std::optional<std::string> QtFileChooser::open_file(const OpenFileRequest& r) {
  std::vector<std::string> paths = open(r, false);
  if (paths.empty() || paths.front().empty()) return std::nullopt;
  return paths.front();
}

std::vector<std::string> QtFileChooser::open_files(const OpenFileRequest& r) {
  return open(r, true);
}

std::optional<std::string> QtFileChooser::save_file(const SaveFileRequest& r) {
  QFileDialog dlg(parent_, qstr(r.title), qstr(r.start_dir), filter_text(r.filters));
  prepare_file_dialog(dlg);
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  dlg.setFileMode(QFileDialog::AnyFile);
  if (!r.default_extension.empty()) {
    QString ext = qstr(r.default_extension);
    if (ext.startsWith('.')) ext.remove(0, 1);
    dlg.setDefaultSuffix(ext);
  }
  if (!r.proposed_name.empty()) dlg.selectFile(qstr(r.proposed_name));
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
  return dlg.selectedFiles().front().toStdString();
}

namespace {

QMessageBox::StandardButton run_box(QWidget* parent, QMessageBox::Icon icon, const std::string& title,
                                    const std::string& text, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton escape) {
  QMessageBox box(icon, qstr(title), qstr(text), buttons, parent);
  box.setTextFormat(Qt::PlainText);
  box.setEscapeButton(escape);
  if (parent) set_icon(&box, parent);
  const int r = box.exec();
  return static_cast<QMessageBox::StandardButton>(r);
}

}  // namespace

void QtMessageBoxes::error(const std::string& title, const std::string& text) {
  run_box(parent_, QMessageBox::Critical, title, text, QMessageBox::Ok, QMessageBox::Ok);
}
void QtMessageBoxes::warning(const std::string& title, const std::string& text) {
  run_box(parent_, QMessageBox::Warning, title, text, QMessageBox::Ok, QMessageBox::Ok);
}
void QtMessageBoxes::info(const std::string& title, const std::string& text) {
  run_box(parent_, QMessageBox::Information, title, text, QMessageBox::Ok, QMessageBox::Ok);
}
bool QtMessageBoxes::ask_yes_no(const std::string& title, const std::string& text) {
  return run_box(parent_, QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                 QMessageBox::No) == QMessageBox::Yes;
}
Answer QtMessageBoxes::ask_yes_no_cancel(const std::string& title, const std::string& text) {
  switch (run_box(parent_, QMessageBox::Question, title, text,
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel)) {
    case QMessageBox::Yes:
      return Answer::yes;
    case QMessageBox::No:
      return Answer::no;
    default:
      return Answer::cancel;
  }
}

}  // namespace kolvera

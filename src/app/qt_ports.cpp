#include "app/qt_ports.h"

#include <QFileDialog>
#include <QMessageBox>

#include "app/chrome_style.h"
#include "dialogs/window_tools.h"

namespace kolvera {


std::optional<std::string> QtFileChooser::open_file(const OpenFileRequest& r) {
  const QString path =
      QFileDialog::getOpenFileName(parent_, qstr(r.title), qstr(r.start_dir), qstr(qt_filter_string(r.filters)));
  if (path.isEmpty()) return std::nullopt;
  return path.toStdString();
}

std::vector<std::string> QtFileChooser::open_files(const OpenFileRequest& r) {
  const QStringList paths =
      QFileDialog::getOpenFileNames(parent_, qstr(r.title), qstr(r.start_dir), qstr(qt_filter_string(r.filters)));
  std::vector<std::string> out;
  for (const QString& p : paths) out.push_back(p.toStdString());
  return out;
}

std::optional<std::string> QtFileChooser::save_file(const SaveFileRequest& r) {
  QFileDialog dlg(parent_, qstr(r.title), qstr(r.start_dir), qstr(qt_filter_string(r.filters)));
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
    case QMessageBox::Yes: return Answer::yes;
    case QMessageBox::No: return Answer::no;
    default: return Answer::cancel;
  }
}

}  // namespace kolvera

/*
 * Leads an update from the check to the program's end. Both checks meet in start_check() and
 * on_fetched(), where answer_manual_ decides whether errors and "up to date" are spoken. A newer
 * version opens the dialog, its install button leads to download_and_install(), and
 * on_downloaded() starts the installer and schedules the quit. The windows are held in QPointers
 * because they delete themselves when closed.
 */
#include "help/ui/update_controller.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>

#include "common/texts.h"
#include "help/ui/installer_launcher.h"
#include "help/ui/update_windows.h"
#include "help/update_date.h"
#include "help/version.h"
#include "model/ui_ports.h"

namespace kolvera {

UpdateController::UpdateController(QWidget* window, MessageBoxes& boxes, InstallerLauncher& launcher,
                                   UpdateSettings settings, UpdateHooks hooks)
    : window_(window),
      boxes_(boxes),
      launcher_(launcher),
      hooks_(std::move(hooks)),
      client_(std::move(settings), this) {}

QDate UpdateController::today() const {
  return hooks_.today ? hooks_.today() : QDate::currentDate();
}

void UpdateController::check_silent() {
  if (!client_.settings().enabled() || client_.fetching()) return;
  try {
    if (!should_check_today(today())) return;
  } catch (const std::exception&) {
    // The date file's folder cannot be made: no check this start, and nothing to say about it.
    return;
  }
  start_check(false);
}

void UpdateController::check_manual() {
  if (!client_.settings().enabled()) {
    boxes_.info(T("upd_off_title"), T("upd_off_msg"));
    return;
  }
  if (!wait_) {
    // This runs on each closing, also when on_fetched() closes the window. The client has ended
    // the fetch by then, so fetching() is false and nothing is cancelled.
    wait_ = new WaitWindow(window_, [this] {
      if (!client_.fetching()) return;
      client_.cancel_fetch();
      answer_manual_ = false;
    });
    wait_->show();
  }
  wait_->raise();
  if (client_.fetching()) {
    // The silent check already running now owes an answer; on_fetched() reads the flag when the
    // reply arrives.
    answer_manual_ = true;
    return;
  }
  start_check(true);
}

void UpdateController::start_check(bool manual) {
  answer_manual_ = manual;
  // A refused fetch never calls back, so the wait window has to be closed here.
  if (!client_.fetch_version([this](Result<Json> r) { on_fetched(std::move(r)); }) && wait_) wait_->close();
}

void UpdateController::on_fetched(Result<Json> result) {
  // The flag is taken and cleared first, so this answer cannot make a later silent check speak.
  const bool manual = answer_manual_;
  answer_manual_ = false;
  if (wait_) wait_->close();
  if (!result) {
    if (manual) boxes_.error(T("upd_error_title"), T("upd_error_msg"));
    return;
  }
  // Reached only after a successful fetch: a failed one leaves the day unmarked, and the next
  // start tries again.
  mark_checked_today(today());
  const Json& info = *result;
  if (!info.is_object()) {
    if (manual) boxes_.error(T("upd_error_title"), T("upd_error_msg"));
    return;
  }
  // A document without a version counts as version 0.
  const VersionNumber remote =
      info.contains("version") ? parse_version_value(info["version"]) : parse_version("0");
  if (remote > parse_version(VERSION)) {
    show_update_dialog(info, manual);
  } else if (manual) {
    boxes_.info(T("upd_uptodate_title"), T("upd_uptodate_msg", VERSION));
  }
}

void UpdateController::show_update_dialog(const Json& info, bool) {
  // One offer and one download at a time: a second answer finds the open window instead.
  if (progress_ || client_.downloading()) {
    if (progress_) progress_->raise();
    return;
  }
  if (dialog_) {
    dialog_->raise();
    return;
  }
  dialog_ = new UpdateDialog(window_, info, [this](const std::string& url) {
    // After the dialog has closed itself.
    QTimer::singleShot(0, this, [this, url] { download_and_install(url); });
  });
  dialog_->show();
}

void UpdateController::download_and_install(const std::string& url) {
  if (url.empty()) {
    boxes_.error("Fehler", "Keine Download-URL konfiguriert.");
    return;
  }
  if (client_.downloading()) {
    if (progress_) progress_->raise();
    return;
  }
  // Closing this window cancels the download. When on_downloaded() closes it, the client has
  // already let go of the download, so the finished installer is not removed.
  progress_ = new ProgressWindow(window_, [this] { client_.cancel_download(); });
  progress_->show();
  client_.download(url, {[this](double pct) {
                           if (progress_) progress_->set_percent(pct);
                         },
                         [this](Result<std::string> r) { on_downloaded(std::move(r)); }});
}

void UpdateController::show_failure(const std::string& detail) {
  boxes_.error(T("upd_error_title"), T("upd_error_msg") + "\n\n" + detail);
}

void UpdateController::on_downloaded(Result<std::string> result) {
  if (progress_) progress_->close();
  if (!result) return show_failure(result.error());
  const std::string path = *result;
  boxes_.info(T("upd_launch_title"), T("upd_launch_msg"));
  if (hooks_.close_guard && !hooks_.close_guard()) {
    // The user keeps working on the project; the unused installer goes with its private folder.
    QDir(QFileInfo(QString::fromStdString(path)).absolutePath()).removeRecursively();
    return;
  }
  // The desktop's open action is tried only when the direct start failed; the quit below needs one
  // of the two to succeed.
  if (!launcher_.start(path) && !launcher_.open(path)) return;
  // The quit function is copied into the timer, which is bound to the main window and dropped if
  // that window goes first.
  QTimer::singleShot(QUIT_DELAY_MS, window_, [quit = hooks_.quit] {
    if (quit) quit();
  });
}

}  // namespace kolvera

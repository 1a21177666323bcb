#pragma once
// The update road on the user-interface thread: the silent daily check after start, the manual check
// with its wait window and answers, the update dialog, the download with its progress window, and the
// start of the verified installer followed by the program's close.
#include <functional>
#include <string>

#include <QDate>
#include <QObject>
#include <QPointer>

#include "common/json.h"
#include "common/result.h"
#include "help/ui/update_windows.h"
#include "help/update_client.h"

class QWidget;

namespace kolvera {

class InstallerLauncher;
class MessageBoxes;

struct UpdateHooks {
  // The question about unsaved changes before the program closes for the installer; true to go on.
  std::function<bool()> close_guard;
  // Closes the program without asking again.
  std::function<void()> quit;
  // Today's local date (tests set their own).
  std::function<QDate()> today;
};

class UpdateController : public QObject {
  Q_OBJECT
 public:
  UpdateController(QWidget* window, MessageBoxes& boxes, InstallerLauncher& launcher, UpdateSettings settings,
                   UpdateHooks hooks);

  // How long after the installer has started the program quits, in milliseconds.
  static constexpr int QUIT_DELAY_MS = 500;

  // Once per start: checks only when no fetch succeeded today, and speaks only to offer an update.
  void check_silent();
  // From the Help menu: always checks and always answers. While a silent check runs, that check is
  // answered as this one instead of starting a second.
  void check_manual();
  void show_update_dialog(const Json& info, bool manual);
  void download_and_install(const std::string& url);

  UpdateClient& client() { return client_; }
  WaitWindow* wait_window() const { return wait_; }
  ProgressWindow* progress_window() const { return progress_; }
  UpdateDialog* update_dialog() const { return dialog_; }

 private:
  void start_check(bool manual);
  void on_fetched(Result<Json> result);
  void on_downloaded(Result<std::string> result);
  void show_failure(const std::string& detail);
  QDate today() const;

  QWidget* window_;
  MessageBoxes& boxes_;
  InstallerLauncher& launcher_;
  UpdateHooks hooks_;
  UpdateClient client_;
  bool answer_manual_ = false;
  QPointer<WaitWindow> wait_;
  QPointer<UpdateDialog> dialog_;
  QPointer<ProgressWindow> progress_;
};

}  // namespace kolvera

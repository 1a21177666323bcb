#pragma once
// The project in memory bound to its project file: New, Open, Save, Save as, the close guard and the
// autosave copy. The session owns the document, the file path and the unsaved-changes flag; it reaches
// the person at the screen only through the interfaces of ui_ports.h and leaves the window's own work
// (project box, selection, repaint, timers, recent-files list, configuration) to the hooks, so every
// command runs in tests without a window. Every command catches its own errors and reports them in its
// error box; none throws.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "model/device_icons.h"
#include "model/document.h"
#include "model/ui_ports.h"

namespace kolvera {

// Where a loaded document came from.
enum class LoadOrigin {
  file,      // Open or Open recent: the file path changes with it
  snapshot,  // undo or redo: file path and flag stay
};

// The window's side of the commands. Each hook may be left empty.
struct SessionHooks {
  // The window half of every load, run after the new document is in place: rebuild the project box,
  // drop the picture selection and the picture cache, deselect and repaint, file `icons` into the image
  // library, schedule the fit of the view after 80 ms. For LoadOrigin::file also clear the device locks.
  std::function<void(const std::vector<DeviceIcon>& icons, LoadOrigin origin)> after_load;
  // After New replaced the document: empty the undo and redo stacks, drop the picture selection, the
  // picture cache and the device locks, rebuild the project box, deselect and repaint.
  std::function<void()> after_new;
  // After a file was opened: schedule the centring of the view after 50 ms.
  std::function<void()> after_open;
  // Puts a path at the front of the recent-files list (which saves the configuration).
  std::function<void(const std::string& path)> push_recent;
  // Drops every entry equal to a path from the recent-files list, saves the configuration and rebuilds
  // the submenu.
  std::function<void(const std::string& path)> forget_recent;
  // Writes the configuration file; swallows its own errors.
  std::function<void()> save_config;
  // Tells whether a file exists; the real file system when empty (tests replace it).
  std::function<bool(const std::string& path)> file_exists;
};

// The largest autosave interval in whole minutes whose delay still fits a QTimer (int milliseconds).
inline constexpr int AUTOSAVE_INTERVAL_MAX = 35791;

// The timer delay of an autosave interval: max(1, minutes) minutes in milliseconds, capped at the
// largest interval a QTimer holds.
int autosave_delay_ms(std::int64_t interval_minutes);
// The interval typed into the settings dialog: a whole number from 1 up, blanks around it allowed.
// Anything else (empty, a fraction, a sign, letters, a value too large for a timer) is refused.
std::optional<int> parse_autosave_interval(std::string_view text);

class ProjectSession {
 public:
  // `user_dir` gives the user's data folder and creates it; it may throw FolderError.
  ProjectSession(FileChooser& files, MessageBoxes& boxes, StatusLine& status, WindowTitle& title,
                 SessionHooks hooks = {}, std::function<std::string()> user_dir = {});

  Document& doc() { return doc_; }
  const Document& doc() const { return doc_; }
  const std::optional<std::string>& file_path() const { return file_path_; }
  bool modified() const { return modified_; }
  void mark_modified() { modified_ = true; }
  // "Kolvera" without a file, "Kolvera – <file name>" with one.
  std::string window_title() const;

  // New: asks "Discard current plan?" every time; on Yes an empty project without a file. True when done.
  bool new_project();
  // Open: asks about unsaved changes first, then for a file; loads it. True when a file was opened.
  bool open();
  // Where the open dialog starts: the folder of the project last opened or saved in this run, else the
  // user's data folder (empty when that cannot be made: the dialog's own default).
  std::string open_start_dir() const;
  // Opens a file without any question: read, parse and load aside, then put in place. On any error the
  // error box "Laden fehlgeschlagen:\n…" and the document, path, flag and title stay as they were.
  bool open_path(const std::string& path);
  // Open recent: a missing file is reported and dropped from the list; otherwise asks about unsaved
  // changes and opens it.
  bool open_recent(const std::string& path);
  // Save: to the current file, else save as. True when the project was written.
  bool save();
  // Save as: makes the customer's project folder and asks for a file there. True when written.
  bool save_as();
  // Writes the project file atomically: a failed write leaves the old file, the path, the flag and the
  // title as they were and shows "Speichern fehlgeschlagen:\n…". True when written.
  bool write(const std::string& path);

  // The question before the project is dropped (close, quit, open, open recent, language switch,
  // installer start): when modified, asks Yes/No/Cancel; Yes saves. True when the caller may go on:
  // not modified, No, or saved. Cancel, a cancelled save as and a failed save give false.
  bool ask_save_changes();
  // The close guard: the question, then the configuration write. True when the window may close.
  bool on_close();

  // The customer's project folder, created with every missing parent.
  Result<std::string> get_projekt_dir() const;
  std::string export_suggested_name(std::string_view ext = ".pdf") const;

  // Undo snapshots: the document in compact form, and its load (which leaves path and flag alone; the
  // caller marks the project modified).
  std::string snapshot() const;
  Status load_snapshot(std::string_view text);
  // The document was put back to an undo or redo step in place: the load hook runs as after a snapshot
  // load (path and flag stay).
  void restored();

  // Autosave. The switch and the interval (minutes) are the configuration's values, read at every call.
  // The window keeps one single-shot QTimer: arm it with start_autosave(), and after every tick with the
  // tick's next_delay_ms.
  enum class AutosaveOutcome { skipped, written, failed };
  struct AutosaveTick {
    AutosaveOutcome outcome = AutosaveOutcome::skipped;
    int next_delay_ms = 0;
    std::string error;  // why the copy could not be written; never shown
  };
  // Delay for (re)arming the timer; none when autosave is off (the window then only stops the timer).
  static std::optional<int> start_autosave(bool enabled, std::int64_t interval_minutes);
  // Writes the copy (file path + ".autosave") when autosave is on, the project modified and a file path
  // set, and shows "Auto-Save: <copy's file name>". Never touches the project file, the path, the flag or
  // the title; errors are swallowed. The next delay is given in every case.
  AutosaveTick autosave_tick(bool enabled, std::int64_t interval_minutes);
  static std::string autosave_path(const std::string& file_path) { return file_path + ".autosave"; }

 private:
  void show_title();
  void replace_document(Document next);
  void remember_folder_of(const std::string& path);

  FileChooser& files_;
  MessageBoxes& boxes_;
  StatusLine& status_;
  WindowTitle& title_;
  SessionHooks hooks_;
  std::function<std::string()> user_dir_;

  Document doc_;
  std::optional<std::string> file_path_;
  bool modified_ = false;
  std::string last_dir_;  // folder of the last project opened or saved in this run
};

}  // namespace kolvera

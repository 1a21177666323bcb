/*
 * Runs the project commands over one document, its file path and its modified flag. Loading goes
 * through read_document, which builds a separate model, and then replace_document, which swaps it
 * in; only after that do path, flag, title and hooks follow. Saving goes through write, which
 * updates the same state once the file is on disk. Commands that could drop unsaved work call
 * ask_save_changes first and stop when it gives false, except new_project, which asks its own
 * question. Snapshot loads and autosave ticks leave path and flag alone.
 */
#include "model/project_session.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <optional>

#include "common/files.h"
#include "common/json.h"
#include "common/paths.h"
#include "common/text.h"
#include "common/texts.h"
#include "model/project_names.h"
#include "model/recent_files.h"

namespace kolvera {

namespace {

constexpr std::int64_t kMaxIntervalMinutes = AUTOSAVE_INTERVAL_MAX;
// Pins the limit from both sides: 35791 minutes are 2147460000 ms, which fits an int with a
// maximum of 2147483647, while 35792 minutes are 2147520000 ms and do not.
static_assert(std::int64_t(AUTOSAVE_INTERVAL_MAX) * 60000 <= INT_MAX &&
              std::int64_t(AUTOSAVE_INTERVAL_MAX + 1) * 60000 > INT_MAX);

// The error-box texts of this file are German in both interface languages.
constexpr const char* kErrorTitle = "Fehler";
constexpr const char* kLoadFailed = "Laden fehlgeschlagen:\n";
constexpr const char* kSaveFailed = "Speichern fehlgeschlagen:\n";

const std::vector<FileFilter>& project_filters() {
  static const std::vector<FileFilter> filters = {{"Kolvera", "*.kvx"}, {"JSON", "*.json"}};
  return filters;
}

// "Alle" has to show files without an extension too, which "*.*" would hide here.
const std::vector<FileFilter>& open_filters() {
  static const std::vector<FileFilter> filters = {{"Kolvera", "*.kvx"}, {"JSON", "*.json"}, {"Alle", "*"}};
  return filters;
}

struct LoadedDocument {
  Document doc;
  std::vector<DeviceIcon> icons;
};

// Builds the new model aside, so a document that fails half way leaves the current one untouched.
Result<LoadedDocument> read_document(std::string_view text) {
  // Filled by load_data_text through the pointer; on failure whatever was collected is dropped
  // with it.
  std::vector<DeviceIcon> icons;
  Result<Document> doc = load_data_text(text, &icons);
  if (!doc) return Error{doc.error()};
  return LoadedDocument{std::move(*doc), std::move(icons)};
}

}  // namespace

int autosave_delay_ms(std::int64_t interval_minutes) {
  // Clamping in 64 bits before multiplying keeps the product within int: 0 or a negative interval
  // gives 60000 ms, and a huge one gives 2147460000 ms.
  const std::int64_t minutes = std::clamp<std::int64_t>(interval_minutes, 1, kMaxIntervalMinutes);
  return static_cast<int>(minutes * 60000);
}

std::optional<int> parse_autosave_interval(std::string_view text) {
  const std::string s = trim(text);
  if (s.empty()) return std::nullopt;
  std::int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
    // Checked after each digit, so v is at most 35791 before the next multiplication and digits of
    // any length cannot overflow it.
    if (v > kMaxIntervalMinutes) return std::nullopt;
  }
  // Refuses "0" and "000"; leading zeros are otherwise accepted, so "007" gives 7.
  if (v < 1) return std::nullopt;
  return static_cast<int>(v);
}

ProjectSession::ProjectSession(FileChooser& files, MessageBoxes& boxes, StatusLine& status,
                               WindowTitle& title, SessionHooks hooks, std::function<std::string()> user_dir)
    : files_(files),
      boxes_(boxes),
      status_(status),
      title_(title),
      hooks_(std::move(hooks)),
      user_dir_(user_dir ? std::move(user_dir) : std::function<std::string()>(kolvera::user_dir)) {
  // open_recent calls this hook without testing it, so it must be set here; the other hooks are
  // tested before each call.
  if (!hooks_.file_exists) hooks_.file_exists = is_existing_file;
}

std::string ProjectSession::window_title() const {
  if (!file_path_ || file_path_->empty()) return T("app_title");
  return T("app_title_file", strip_controls(file_name_of(*file_path_)));
}

void ProjectSession::show_title() {
  title_.set_window_title(window_title());
}

// Takes the finished document by value and moves it in. The old revision has to be read before the
// move overwrites it, and continue_revision has to run after, on the new document.
void ProjectSession::replace_document(Document next) {
  // Caches of derived geometry compare revisions; a fresh document must not repeat one they have seen.
  const std::uint64_t old = doc_.revision();
  doc_ = std::move(next);
  doc_.continue_revision(old);
}

bool ProjectSession::new_project() {
  try {
    // Asked whether or not the project is modified; a yes discards it without offering to save.
    // last_dir_ is kept, so the next open dialog still starts in the last folder used.
    if (!boxes_.ask_yes_no(T("dlg_new_title"), T("dlg_new_msg"))) return false;
    replace_document(Document{});
    file_path_.reset();
    modified_ = false;
    show_title();
    if (hooks_.after_new) hooks_.after_new();
    status_.show_status(T("status_new"));
    return true;
  } catch (const std::exception& e) {
    boxes_.error(kErrorTitle, e.what());
    return false;
  }
}

bool ProjectSession::open() {
  try {
    // The save question comes before the file dialog, so Cancel or a failed save ends the command
    // before a file is chosen.
    if (!ask_save_changes()) return false;
    std::optional<std::string> path = files_.open_file({"Projekt öffnen", open_filters(), open_start_dir()});
    if (!path || path->empty()) return false;
    return open_path(*path);
  } catch (const std::exception& e) {
    boxes_.error(kErrorTitle, std::string(kLoadFailed) + e.what());
    return false;
  }
}

bool ProjectSession::open_path(const std::string& path) {
  // Tells the catch block on which side of the swap an exception came: before it the load failed
  // and the result is false, after it the new project is already in place and the result is true
  // even though the error box appears.
  bool in_place = false;
  try {
    // Held in an optional so the busy state can end early, before an error box opens or the hooks
    // run. An exception destroys it while leaving the try block, so it has also ended before the
    // box in the catch.
    std::optional<BusyScope> busy(std::in_place, status_);
    Result<LoadedDocument> loaded = [&]() -> Result<LoadedDocument> {
      Result<FileBytes> bytes = read_file_bytes(path);
      if (!bytes) return Error{bytes.error()};
      return read_document(bytes->text());
    }();
    if (!loaded) {
      busy.reset();
      boxes_.error(kErrorTitle, kLoadFailed + loaded.error());
      return false;
    }
    // Document, path and flag change together, so nothing after this point can pair the new project
    // with the old file.
    replace_document(std::move(loaded->doc));
    busy.reset();
    file_path_ = path;
    modified_ = false;
    in_place = true;
    remember_folder_of(path);
    show_title();
    // Only the document was moved out of `loaded`; the icons are still there to be handed over.
    if (hooks_.after_load) hooks_.after_load(loaded->icons, LoadOrigin::file);
    if (hooks_.push_recent) hooks_.push_recent(path);
    status_.show_status(T("status_opened", strip_controls(path)));
    if (hooks_.after_open) hooks_.after_open();
    return true;
  } catch (const std::exception& e) {
    boxes_.error(kErrorTitle, std::string(kLoadFailed) + e.what());
    return in_place;
  }
}

bool ProjectSession::open_recent(const std::string& path) {
  try {
    // Tested before the save question, so a missing file costs the user no decision about the
    // current project.
    if (!hooks_.file_exists(path)) {
      boxes_.warning(std::string(RECENT_MISSING_TITLE), recent_missing_text(path));
      if (hooks_.forget_recent) hooks_.forget_recent(path);
      return false;
    }
    if (!ask_save_changes()) return false;
    return open_path(path);
  } catch (const std::exception& e) {
    boxes_.error(kErrorTitle, std::string(kLoadFailed) + e.what());
    return false;
  }
}

bool ProjectSession::save() {
  // write receives a reference to the string inside file_path_, so its assignment of the path is
  // then a self-assignment, which leaves the string unchanged.
  if (file_path_ && !file_path_->empty()) return write(*file_path_);
  return save_as();
}

bool ProjectSession::save_as() {
  try {
    // The folder is created before the dialog opens, because the dialog starts in it; if that
    // fails, no dialog is shown.
    Result<std::string> dir = get_projekt_dir();
    if (!dir) {
      boxes_.error(kErrorTitle, kSaveFailed + dir.error());
      return false;
    }
    SaveFileRequest req{"Speichern unter", project_filters(), *dir, save_as_proposal(doc_.project), ".kvx"};
    std::optional<std::string> path = files_.save_file(req);
    if (!path || path->empty()) return false;
    // A name typed without an extension gets one: "plan" becomes "plan.kvx", while "plan.json"
    // stays.
    return write(with_default_extension(*path, ".kvx"));
  } catch (const std::exception& e) {
    boxes_.error(kErrorTitle, std::string(kSaveFailed) + e.what());
    return false;
  }
}

bool ProjectSession::write(const std::string& path) {
  bool written = false;
  try {
    // The lambda bounds the busy state: it ends when the write returns, before any error box.
    const Status st = [&] {
      BusyScope busy(status_);
      return write_project_file(path, doc_);
    }();
    if (!st) {
      boxes_.error(kErrorTitle, kSaveFailed + st.error);
      return false;
    }
    // From here the file is written, so an exception from the title, a hook or the status line
    // still shows the box but returns true. ask_save_changes relies on this result to let its
    // caller go on.
    written = true;
    file_path_ = path;
    modified_ = false;
    remember_folder_of(path);
    show_title();
    if (hooks_.push_recent) hooks_.push_recent(path);
    status_.show_status(T("status_saved", strip_controls(path)));
    return true;
  } catch (const std::exception& e) {
    boxes_.error(kErrorTitle, std::string(kSaveFailed) + e.what());
    return written;
  }
}

std::string ProjectSession::open_start_dir() const {
  if (!last_dir_.empty()) return last_dir_;
  try {
    return user_dir_();
  } catch (const std::exception&) {
    // Without the user's folder the dialog's own default still lets the user pick a file.
    return {};
  }
}

void ProjectSession::remember_folder_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  // "/a/b.kvx" gives "/a" and "/b.kvx" gives "/", since cutting at slash 0 would leave nothing. A
  // bare "b.kvx" gives the empty text, which sends open_start_dir back to the user's folder.
  last_dir_ = slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

bool ProjectSession::ask_save_changes() {
  if (!modified_) return true;
  switch (boxes_.ask_yes_no_cancel(T("close_warn_title"), T("close_warn_msg"))) {
    case Answer::yes:
      // Yes counts only if the save succeeds; a cancelled save as gives false and so stops the
      // caller too.
      return save();
    case Answer::no:
      return true;
    case Answer::cancel:
      break;
  }
  return false;
}

bool ProjectSession::on_close() {
  // Runs before the configuration write, so a cancelled close writes no configuration.
  if (!ask_save_changes()) return false;
  if (hooks_.save_config) {
    try {
      hooks_.save_config();
    } catch (const std::exception&) {
      // The configuration write never keeps the window open.
    }
  }
  return true;
}

// Although const, this creates directories on disk. Exceptions from user_dir_ or make_dirs become
// an Error, which save_as shows in its box.
Result<std::string> ProjectSession::get_projekt_dir() const {
  try {
    std::string path = project_folder_path(doc_.project, user_dir_());
    make_dirs(path);
    return path;
  } catch (const std::exception& e) {
    return Error{e.what()};
  }
}

std::string ProjectSession::export_suggested_name(std::string_view ext) const {
  return kolvera::export_suggested_name(doc_.project, file_path_, ext);
}

std::string ProjectSession::snapshot() const {
  return project_data(doc_, JsonWriter::Style::Compact);
}

// No text is parsed on this path, so the icon list that read_document would have supplied is
// gathered from the nodes, each icon paired with its node's name.
void ProjectSession::restored() {
  if (!hooks_.after_load) return;
  std::vector<DeviceIcon> icons;
  for (const Node& n : doc_.nodes)
    if (!n.icon_b64.empty()) icons.push_back({n.icon_b64, n.name});
  hooks_.after_load(icons, LoadOrigin::snapshot);
}

Status ProjectSession::load_snapshot(std::string_view text) {
  try {
    // A text that does not load returns here with the current document untouched.
    Result<LoadedDocument> loaded = read_document(text);
    if (!loaded) return Status::failure(loaded.error());
    replace_document(std::move(loaded->doc));
    if (hooks_.after_load) hooks_.after_load(loaded->icons, LoadOrigin::snapshot);
    return Status::success();
  } catch (const std::exception& e) {
    return Status::failure(e.what());
  }
}

std::optional<int> ProjectSession::start_autosave(bool enabled, std::int64_t interval_minutes) {
  if (!enabled) return std::nullopt;
  return autosave_delay_ms(interval_minutes);
}

ProjectSession::AutosaveTick ProjectSession::autosave_tick(bool enabled, std::int64_t interval_minutes) {
  AutosaveTick tick;
  // If one condition fails, the outcome stays skipped. A written copy does not clear modified_, so
  // later ticks write it again until the project itself is saved.
  if (enabled && modified_ && file_path_ && !file_path_->empty()) {
    try {
      // For "/a/plan.kvx" the copy is "/a/plan.kvx.autosave"; the status line shows only its last
      // component.
      const std::string copy = autosave_path(*file_path_);
      const Status st = write_project_file(copy, doc_);
      if (st) {
        tick.outcome = AutosaveOutcome::written;
        status_.show_status("Auto-Save: " + strip_controls(file_name_of(copy)));
      } else {
        tick.outcome = AutosaveOutcome::failed;
        tick.error = st.error;
      }
    } catch (const std::exception& e) {
      tick.outcome = AutosaveOutcome::failed;
      tick.error = e.what();
    }
  }
  // Set outside the condition, so skipped and failed ticks also give the timer its next delay,
  // even with autosave off.
  tick.next_delay_ms = autosave_delay_ms(interval_minutes);
  return tick;
}

}  // namespace kolvera

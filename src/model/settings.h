#pragma once
// The per-user configuration file "kolvera_config.json" in the settings folder: canvas theme, the device
// categories the user added, the recent-files list, the interface language and the two autosave settings.
// Read once at start, written whenever one of them changes and at every close. Neither reading nor
// writing ever shows anything to the user; the returned Status only says why, for callers and tests.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "model/records.h"

namespace kolvera {

inline constexpr std::string_view CONFIG_FILE_NAME = "kolvera_config.json";

// The file's six keys in the order they are written. The defaults are the state of a first start.
struct Config {
  bool dark_mode = true;
  std::vector<std::string> extra_kategorien;  // categories beyond the built-in ones, in list order
  std::vector<std::string> recent_files;      // at most three, newest first
  std::string language = "de";                // "de" or "en"
  bool autosave_enabled = false;
  std::int64_t autosave_interval = 5;  // minutes, at least 1; no upper bound (the timer caps it)
  bool operator==(const Config&) const = default;
};

// What a reading got: the defaults overwritten key by key, in file order of the keys above, up to the
// first bad value. `error` says what stopped the reading; empty when the whole file was taken.
struct ConfigRead {
  Config config;
  std::string error;
};

// Reads the file's text. The first failure of any kind (a byte-order mark, text that is not JSON, a top
// level that is not an object, a value of the wrong kind) ends the reading; what came before it stays,
// everything from it on keeps its default. Per key:
//   dark_mode          only the value false selects the light theme; anything else leaves it dark
//   extra_kategorien   an array of texts, kept in file order (a non-text entry stops the reading there)
//   recent_files       an array; the entries that are texts naming an existing file (not a folder), in
//                      file order, of which the first three are kept; other entries are skipped
//   language           taken only when it is "de" or "en"; any other value is ignored
//   autosave_enabled   a boolean
//   autosave_interval  a number (a fraction is cut toward zero), a boolean (0 or 1) or a text of digits
//                      with an optional sign and blanks around it, raised to at least 1
// Paths of recent files are taken as they are; relative ones are checked against the working folder.
ConfigRead parse_config(std::string_view text);

// The exact bytes written: two-space indent, "," line ends, ": ", CR LF, non-ASCII as it is, no line end
// after the closing brace. Only the first three recent files are written.
std::string config_text(const Config& config);

// The entries of `kategorien` that are not built-in, in list order: what the file stores.
std::vector<std::string> extra_kategorien_of(const std::vector<std::string>& kategorien);
// Appends each extra category, in order, that is not empty and not yet in `kategorien`.
void restore_kategorien(std::vector<std::string>& kategorien, const std::vector<std::string>& extra);

// The configuration of the running program, bound to its settings folder and to the shared category list
// (Node::KATEGORIEN in the program; tests pass their own list).
class Settings {
 public:
  explicit Settings(std::string folder, std::vector<std::string>& kategorien = Node::KATEGORIEN);

  const std::string& folder() const { return folder_; }
  // The path of the configuration file in the folder (nothing is created).
  std::string path() const;

  // The settings in memory. `extra_kategorien` is refreshed from the category list by load() and save();
  // the list itself is the one that counts.
  Config& values() { return values_; }
  const Config& values() const { return values_; }

  // Creates the folder, reads the file and takes what it holds (see parse_config): the extra categories
  // go into the category list and the language becomes the text language (set_language). A missing,
  // unreadable or damaged file leaves the rest at the first-start defaults. Call once, at start.
  Status load();
  // Creates the folder and replaces the file with the whole current state, atomically: a failed write
  // leaves the old file as it was. Never throws; the settings stay in memory for the next try.
  Status save();

  // Puts a file at the front of the recent-files list (normalised, see recent_files.h) and saves.
  void push_recent(std::string_view path);
  // Drops every recent entry equal to `path` and saves.
  void forget_recent(std::string_view path);

 private:
  std::string folder_;
  std::vector<std::string>& kategorien_;
  Config values_;
};

}  // namespace kolvera

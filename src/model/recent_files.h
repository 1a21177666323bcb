#pragma once
// The recent-files list: at most three project files, newest first, and the entries of its submenu.
// Paths are UTF-8 with "/" as separator. Comparison is exact (case and Unicode form included), as the
// file system compares names here.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kolvera {

inline constexpr std::size_t MAX_RECENT_FILES = 3;

// True when `path` names an existing file (a folder is not one); follows symbolic links.
bool is_existing_file(const std::string& path);

// The form a path takes in the list: absolute against the working folder, repeated "/" joined, "." and
// ".." segments resolved by text (symbolic links are not followed). Letter case stays.
std::string normalize_recent_path(std::string_view path);

// Puts the normalised path at the front, drops an equal older entry and keeps the first three.
// An empty path changes nothing.
void push_recent(std::vector<std::string>& list, std::string_view path);
// Removes every entry equal to `path` (exact text). True when one was removed.
bool forget_recent(std::vector<std::string>& list, std::string_view path);

// The entries of a list read from the configuration file that are kept: those naming an existing file,
// in order, at most three. The paths are kept as they are.
std::vector<std::string> existing_recent_files(const std::vector<std::string>& candidates);

// The label of entry `number` (from 1): "1.  plan.kvx  [Projekte]": the number, a dot and two blanks,
// the file name, two blanks and the name of the folder holding the file in brackets (empty for a file
// directly in "/" or given without a folder).
std::string recent_label(std::size_t number, std::string_view path);

// One entry of the recent-files submenu. Choosing an enabled entry opens `path`.
struct RecentMenuEntry {
  std::string label;
  std::string path;
  bool enabled = true;
  bool operator==(const RecentMenuEntry&) const = default;
};
// The submenu's entries in list order; an empty list gives the one disabled entry "(keine)" / "(none)"
// in the current text language.
std::vector<RecentMenuEntry> recent_menu_entries(const std::vector<std::string>& list);

// Choosing an entry whose file is gone: this warning (German in both languages), and the entry is dropped
// from the list; the project in memory is not touched.
inline constexpr std::string_view RECENT_MISSING_TITLE = "Nicht gefunden";
std::string recent_missing_text(std::string_view path);  // "Datei nicht mehr vorhanden:\n" + path

}  // namespace kolvera

#pragma once
// The change history of a project: time-stamped one-line messages, oldest first, kept in the project
// document (Document::changelog) so they travel with the file, the autosave copy and every undo step.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QDateTime>

#include "common/json.h"

namespace kolvera {

// The history keeps the newest entries only.
inline constexpr std::size_t CHANGELOG_MAX = 200;

// "DD.MM.YYYY HH:MM" of a local time, the same in every locale.
std::string changelog_timestamp(const QDateTime& t);

// Appends {"ts", "msg"} and drops the oldest entries beyond CHANGELOG_MAX. `changelog` is an array (any
// other value is replaced by an empty one first); entries of other shapes that a file brought along are
// kept as they are.
void append_change(Json& changelog, std::string ts, std::string msg);

// One entry as the history window shows it. A hand-edited file may hold any value in an entry, so a
// member that is not text is shown in its JSON form, and a missing one as the empty text.
struct ChangeEntryText {
  std::string ts, msg;
};
ChangeEntryText change_entry_text(const Json& entry);
// The entries newest first, as the window lists them.
std::vector<ChangeEntryText> changelog_newest_first(const Json& changelog);

// The text of a manual entry, or nothing when the typed text is blank.
std::optional<std::string> manual_change_text(std::string_view typed);

}  // namespace kolvera

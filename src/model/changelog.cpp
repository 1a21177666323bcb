/*
 * Maintains the change history as a JSON array and turns it into display text. append_change adds
 * at the end and cuts from the front, so array order stays age order. changelog_newest_first walks
 * the array backwards and sends each entry through change_entry_text, which accepts any JSON
 * shape.
 */
#include "model/changelog.h"

#include "common/numbers.h"
#include "common/text.h"
#include "common/texts.h"

namespace kolvera {

std::string changelog_timestamp(const QDateTime& t) {
  const QDate d = t.date();
  const QTime h = t.time();
  auto two = [](int v) {
    std::string s = format_int(v);
    return s.size() < 2 ? "0" + s : s;
  };
  // Years are padded to four digits, so 987 becomes 0987.
  std::string year = format_int(d.year());
  while (year.size() < 4) year.insert(year.begin(), '0');
  return two(d.day()) + "." + two(d.month()) + "." + year + " " + two(h.hour()) + ":" + two(h.minute());
}

void append_change(Json& changelog, std::string ts, std::string msg) {
  if (!changelog.is_array()) changelog = Json::array();
  Json entry = Json::object();
  entry["ts"] = std::move(ts);
  entry["msg"] = std::move(msg);
  changelog.push_back(std::move(entry));
  // A loaded list may already be too long: with 203 entries, one append makes 204 and the first 4
  // are dropped together.
  if (changelog.size() > CHANGELOG_MAX) {
    const auto drop = static_cast<std::ptrdiff_t>(changelog.size() - CHANGELOG_MAX);
    changelog.erase(changelog.begin(), changelog.begin() + drop);
  }
}

namespace {
std::string member_text(const Json& entry, const char* key) {
  if (!entry.is_object()) return {};
  auto it = entry.find(key);
  if (it == entry.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  // By default dump throws on invalid UTF-8; the replace handler substitutes such bytes, so the
  // entry can still be shown.
  return it->dump(-1, ' ', false, Json::error_handler_t::replace);
}
}  // namespace

ChangeEntryText change_entry_text(const Json& entry) {
  if (!entry.is_object())
    return {{},
            entry.is_string() ? entry.get<std::string>()
                              : entry.dump(-1, ' ', false, Json::error_handler_t::replace)};
  return {member_text(entry, "ts"), member_text(entry, "msg")};
}

std::vector<ChangeEntryText> changelog_newest_first(const Json& changelog) {
  std::vector<ChangeEntryText> out;
  if (!changelog.is_array()) return out;
  out.reserve(changelog.size());
  for (auto it = changelog.rbegin(); it != changelog.rend(); ++it) out.push_back(change_entry_text(*it));
  return out;
}

std::optional<std::string> manual_change_text(std::string_view typed) {
  std::string t = trim(typed);
  if (t.empty()) return std::nullopt;
  return T("cl_manually") + " " + t;
}

}  // namespace kolvera

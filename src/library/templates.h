#pragma once
// Device templates: ready-made starting points for new devices, kept per user in "vorlagen.json" in the
// settings folder. The list is held as JSON values so that members the program does not know, and the
// order of every template's members, survive editing and every later save.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "common/result.h"
#include "model/records.h"

namespace kolvera {

inline constexpr std::string_view TEMPLATES_FILE_NAME = "vorlagen.json";

// A fresh copy of the nine built-in templates; the set itself is never changed.
Json default_vorlagen();

// Parses the templates file's text. Anything the picker and the manager could not show is refused: a
// byte-order mark, text that is not JSON, a top level that is not an array, an entry that is not an object
// or has no text `name`, a member of the wrong kind (the texts, or `patch_entries` that is not a list of
// rows). Unknown members are kept.
Result<Json> parse_vorlagen(std::string_view text);
// The exact bytes of the file: two-space indent, CR LF, non-ASCII as it is, no line end after "]".
std::string vorlagen_text(const Json& list);

// A plain stand-in for a device while a template is edited in the device editor: no id, no position, no
// background colour and no bridges.
struct TemplateDevice {
  std::string name, haus, raum, ip, info;
  std::vector<PatchEntry> patch_entries;  // copies: nothing done to them reaches the template
  std::string icon_b64, border_color, kategorie;
  std::string status = "aktiv";
};
TemplateDevice template_device(const Json& tpl);

// The seven members a template keeps of a confirmed device editor.
struct TemplateFields {
  std::string name, kategorie, status, info;
  std::vector<PatchEntry> patch_entries;
  std::string icon_b64, border_color;
};
// Writes the seven members into `tpl` in place: existing members keep their places, missing ones are
// appended in the fixed order, other members stay untouched.
void write_back(Json& tpl, const TemplateFields& f);
Json new_blank_template(std::string name);
// A template from a device: name, category, state, notes, copies of its rows, icon and border colour.
Json template_from_node(const Node& n);

// Texts of the manager's detail panel and of the picker's rows.
std::string template_name(const Json& tpl);
std::string template_kat_line(const Json& tpl);
std::string template_info(const Json& tpl);
std::string template_patch_lines(const Json& tpl);
std::string template_picker_detail(const Json& tpl);
// Longest text, in code points, that a row of the picker or the manager shows; a wider window would not
// show more.
inline constexpr std::size_t TEMPLATE_ROW_CHARS = 300;
// The name cut to `n` code points (by default as a row shows it), without copying a long stored name first.
std::string template_row_name(const Json& tpl, std::size_t n = TEMPLATE_ROW_CHARS);
// The template's icon as Base64 PNG text, "" when it has none.
std::string template_icon_b64(const Json& tpl);

// The template list of the running program, bound to its settings folder. Loaded once at start; written
// after every change, never read again. A damaged file stays on disk until a change is saved over it.
class TemplateStore {
 public:
  explicit TemplateStore(std::string folder);

  std::string path() const;
  // The file's templates, or the built-in set when the file is missing, unreadable or refused. The reason
  // for a fallback is kept for diagnostics; nothing is shown and nothing is written.
  void load();
  const std::string& load_problem() const { return load_problem_; }

  Json& list() { return list_; }
  const Json& list() const { return list_; }
  std::size_t size() const { return list_.size(); }
  Json& at(std::size_t i) { return list_.at(i); }

  // Replaces the file with the whole list, atomically: a failed write keeps the old file. The list stays
  // as it is in memory either way.
  Status save();

  // The manager's changes; each saves. `move` swaps with the neighbour and gives the new index, or nothing
  // (no save) when the neighbour does not exist.
  std::optional<std::size_t> move(std::size_t idx, int delta, Status& saved);
  Status append(Json tpl);
  Status remove(std::size_t idx);

 private:
  std::string folder_;
  Json list_ = Json::array();
  std::string load_problem_;
};

}  // namespace kolvera

/*
 * Keeps device templates as plain JSON objects in one list, stored in a single file. A file's text
 * passes parse_vorlagen before it becomes the list; the reading functions stay tolerant all the
 * same and put a default for what is missing, since templates added from code skip that check.
 * TemplateStore changes its list in memory first and saves at once, so after a failed save the
 * list is ahead of the file. Loading falls back to the built-in templates without writing them.
 */
#include "library/templates.h"

#include <utility>

#include "common/errors.h"
#include "common/files.h"
#include "common/paths.h"
#include "common/text.h"

namespace kolvera {

namespace {

// Members that hold a text; null counts as missing.
constexpr std::string_view kTextMembers[] = {"kategorie", "status", "info", "icon_b64", "border_color"};

Json row(std::string_view pf, std::string_view port) {
  Json r = Json::object();
  r["patchfeld"] = pf;
  r["port"] = port;
  r["richtung"] = "ankommend";
  r["ziel"] = "";
  return r;
}

// icon_b64 and border_color are not set; text_of reads them as empty.
Json builtin(std::string_view name, std::string_view kat, std::string_view info, Json rows = Json::array()) {
  Json t = Json::object();
  t["name"] = name;
  t["kategorie"] = kat;
  t["status"] = "aktiv";
  t["info"] = info;
  t["patch_entries"] = std::move(rows);
  return t;
}

// A member's text, or `fallback` when it is missing or null. Only texts pass the load's check; numbers can
// only reach here from code and are shown in their JSON form.
std::string text_of(const Json& obj, std::string_view key, std::string_view fallback = {}) {
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return std::string(fallback);
  if (it->is_string()) return it->get<std::string>();
  return it->dump();
}

std::vector<PatchEntry> rows_of(const Json& tpl) {
  std::vector<PatchEntry> out;
  auto it = tpl.find("patch_entries");
  if (it == tpl.end() || !it->is_array()) return out;
  for (const Json& r : *it) {
    // A row that cannot be converted is dropped and the others keep their order. Loaded templates
    // have no such rows, because check_template refuses them.
    if (auto e = patch_entry_from_json(r)) out.push_back(std::move(*e));
  }
  return out;
}

Json rows_json(const std::vector<PatchEntry>& rows) {
  Json a = Json::array();
  for (const PatchEntry& e : rows) a.push_back(patch_entry_json(e));
  return a;
}

// `i` counts from 0, the messages from 1. A name is required and must be a text; the other members
// may be missing or null, but must not have another type.
Status check_template(const Json& t, std::size_t i) {
  const std::string where = "Vorlage " + std::to_string(i + 1);
  if (!t.is_object()) return Status::failure(where + " ist kein JSON-Objekt");
  auto name = t.find("name");
  if (name == t.end() || !name->is_string()) return Status::failure(where + " hat keinen Namen");
  for (std::string_view k : kTextMembers) {
    auto it = t.find(k);
    if (it != t.end() && !it->is_string() && !it->is_null()) {
      return Status::failure(where + ": „" + std::string(k) + "“ ist kein Text");
    }
  }
  auto rows = t.find("patch_entries");
  if (rows != t.end() && !rows->is_null()) {
    if (!rows->is_array()) return Status::failure(where + ": „patch_entries“ ist keine Liste");
    for (const Json& r : *rows) {
      if (!r.is_object()) return Status::failure(where + ": eine Zeile ist kein JSON-Objekt");
      // The converted row is thrown away; the conversion only proves that rows_of will be able to
      // repeat it later.
      if (auto e = patch_entry_from_json(r); !e) return Status::failure(where + ": " + e.error());
    }
  }
  return {};
}

// The member's text cut to `n` code points, without copying a long stored text first.
std::string text_cut(const Json& obj, std::string_view key, std::size_t n) {
  auto it = obj.find(key);
  if (it != obj.end() && it->is_string()) return cp_left(it->get_ref<const std::string&>(), n);
  return cp_left(text_of(obj, key), n);
}

}  // namespace

Json default_vorlagen() {
  Json list = Json::array();
  list.push_back(builtin("Switch 24-Port", "Switch", "24x RJ45, 2x SFP", Json::array({row("1", "1-24")})));
  list.push_back(builtin("Switch 48-Port", "Switch", "48x RJ45, 4x SFP+", Json::array({row("1", "1-48")})));
  list.push_back(builtin("Firewall", "Firewall", "WAN / LAN / DMZ"));
  list.push_back(builtin("Access Point", "Access Point", "2.4 GHz / 5 GHz"));
  list.push_back(builtin("IP-Kamera", "Kamera", "PoE, 1080p"));
  list.push_back(builtin("Patchpanel 24-Port", "Patchpanel", "24x RJ45 Cat6A",
                         Json::array({row("PP1", "1"), row("PP1", "2"), row("PP1", "3")})));
  list.push_back(builtin("Server", "Server", "1U Rack"));
  list.push_back(builtin("Zentrale / NVR", "Zentrale", ""));
  list.push_back(builtin("Router", "Router", ""));
  return list;
}

Result<Json> parse_vorlagen(std::string_view text) {
  auto parsed = parse_json(text);
  if (!parsed) return Error{parsed.error()};
  Json list = to_json(parsed->root());
  if (!list.is_array()) return Error{"Die Vorlagendatei enthält keine Liste"};
  // One bad template rejects the whole list, and the error names the first one found.
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (Status st = check_template(list[i], i); !st) return Error{st.error};
  }
  return list;
}

std::string vorlagen_text(const Json& list) {
  return write_json(list, JsonWriter::Style::Indented);
}

TemplateDevice template_device(const Json& tpl) {
  TemplateDevice d;
  d.name = text_of(tpl, "name");
  d.info = text_of(tpl, "info");
  d.patch_entries = rows_of(tpl);
  d.icon_b64 = template_icon_b64(tpl);
  d.border_color = text_of(tpl, "border_color");
  d.kategorie = text_of(tpl, "kategorie");
  // The default stands in for a missing or null status only; a stored empty text stays empty.
  d.status = text_of(tpl, "status", "aktiv");
  return d;
}

// Sets all seven members, overwriting what is there. Other members of `tpl` are left as they are,
// so editing a template does not lose them.
void write_back(Json& tpl, const TemplateFields& f) {
  tpl["name"] = f.name;
  tpl["kategorie"] = f.kategorie;
  tpl["status"] = f.status;
  tpl["info"] = f.info;
  tpl["patch_entries"] = rows_json(f.patch_entries);
  tpl["icon_b64"] = f.icon_b64;
  tpl["border_color"] = f.border_color;
}

Json new_blank_template(std::string name) {
  Json t = Json::object();
  write_back(t, TemplateFields{std::move(name), "", "aktiv", "", {}, "", ""});
  return t;
}

Json template_from_node(const Node& n) {
  Json t = Json::object();
  write_back(
      t, TemplateFields{n.name, n.kategorie, n.status, n.info, n.patch_entries, n.icon_b64, n.border_color});
  return t;
}

std::string template_name(const Json& tpl) {
  return text_of(tpl, "name");
}

std::string template_kat_line(const Json& tpl) {
  return "Kategorie: " + text_of(tpl, "kategorie", "–") + "  |  Status: " + text_of(tpl, "status", "aktiv");
}

std::string template_info(const Json& tpl) {
  return text_of(tpl, "info");
}

std::string template_icon_b64(const Json& tpl) {
  return text_of(tpl, "icon_b64");
}

// At most five entries are shown and the rest only counted: 8 entries give five lines and "… +3
// weitere". A direction other than "ankommend" counts as outgoing.
std::string template_patch_lines(const Json& tpl) {
  auto it = tpl.find("patch_entries");
  if (it == tpl.end() || !it->is_array() || it->empty()) return {};
  std::string out;
  std::size_t shown = 0;
  for (const Json& e : *it) {
    if (shown == 5) break;
    // The counter rises before the object test, so an entry that is no object takes one of the
    // five places as an empty line and the remainder still adds up.
    if (shown++) out += "\n";
    if (!e.is_object()) continue;
    out += text_of(e, "richtung") == "ankommend" ? "  AN" : "  AB";
    out += "  PF" + text_of(e, "patchfeld") + " / " + text_of(e, "port") + " → " + text_of(e, "ziel");
  }
  if (it->size() > 5) out += "\n  … +" + std::to_string(it->size() - 5) + " weitere";
  return out;
}

std::string template_picker_detail(const Json& tpl) {
  std::string s = text_cut(tpl, "info", 28);
  // The category steps in only when the info text is empty. Both are cut to 28 code points, so a
  // multi-byte character is never split.
  if (s.empty()) s = text_cut(tpl, "kategorie", 28);
  return s;
}

std::string template_row_name(const Json& tpl, std::size_t n) {
  return text_cut(tpl, "name", n);
}

TemplateStore::TemplateStore(std::string folder) : folder_(std::move(folder)) {}

std::string TemplateStore::path() const {
  return folder_ + "/" + std::string(TEMPLATES_FILE_NAME);
}

void TemplateStore::load() {
  // Cleared first, so an empty problem text after the call means that the list came from the file.
  load_problem_.clear();
  auto bytes = read_file(path());
  if (!bytes) {
    load_problem_ = bytes.error();
  } else if (auto list = parse_vorlagen(*bytes)) {
    list_ = std::move(*list);
    return;
  } else {
    load_problem_ = list.error();
  }
  // Reached when the file could not be read or was refused. The file itself is not touched until
  // the next save, which writes the list then held.
  list_ = default_vorlagen();
}

Status TemplateStore::save() {
  try {
    make_dirs(folder_);
  } catch (const FolderError& e) {
    return Status::failure(e.what());
  }
  return write_file_atomic(path(), vorlagen_text(list_));
}

std::optional<std::size_t> TemplateStore::move(std::size_t idx, int delta, Status& saved) {
  // Computed signed: index 0 moved by -1 gives -1, which the test below refuses, where an unsigned
  // value would wrap round to a huge index.
  const auto target = static_cast<long long>(idx) + delta;
  if (idx >= list_.size() || target < 0 || target >= static_cast<long long>(list_.size()))
    return std::nullopt;
  std::swap(list_[idx], list_[static_cast<std::size_t>(target)]);
  // The swap stays even if saving fails, and the new index is returned either way, so the caller
  // has to look at `saved`. When nothing moves, `saved` keeps its old value.
  saved = save();
  return static_cast<std::size_t>(target);
}

Status TemplateStore::append(Json tpl) {
  // The template is not checked here; one that check_template would refuse makes the next load
  // reject the whole file.
  list_.push_back(std::move(tpl));
  return save();
}

Status TemplateStore::remove(std::size_t idx) {
  // An index out of range changes nothing, writes nothing and counts as success.
  if (idx >= list_.size()) return {};
  list_.erase(list_.begin() + static_cast<std::ptrdiff_t>(idx));
  return save();
}

}  // namespace kolvera

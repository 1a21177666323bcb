/*
 * Turns the configuration file's JSON text into a Config and back, and holds one Config in memory
 * for the running program. Reading goes from parse_config through read_keys, which fills the
 * Config key by key and leaves the defaults from the point where it stops; config_text is the way
 * back. The extra categories live in the shared list that Settings refers to: load() merges the
 * file's entries into it, and both load() and save() derive extra_kategorien from it again, so a
 * change to that field alone is lost at the next save().
 */
#include "model/settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <optional>
#include <unordered_set>

#include "common/errors.h"
#include "common/files.h"
#include "common/json.h"
#include "common/paths.h"
#include "common/text.h"
#include "common/texts.h"
#include "model/recent_files.h"

namespace kolvera {

namespace {

using simdjson::dom::element_type;

// The value of a member; with a key given twice the last one counts, as for every JSON reader we mimic.
std::optional<JsonElement> member(JsonObject o, std::string_view key) {
  // A key holding null still counts as found. For autosave_enabled, for example, null stops the
  // reading, while a missing key just keeps the default.
  std::optional<JsonElement> found;
  for (auto field : o) {
    if (field.key == key) found = field.value;
  }
  return found;
}

std::string wrong_kind(std::string_view key, JsonElement e) {
  std::string msg = "Ungültiger Wert für ";
  msg += key;
  msg += " (";
  msg += json_kind_name(e);
  msg += ").";
  return msg;
}

// A text of digits with an optional sign and white space around it.
std::optional<std::int64_t> parse_int_text(std::string_view s) {
  // t owns the characters v looks at, so it has to live until the parsing is done.
  const std::string t = trim(s);
  std::string_view v = t;
  bool negative = false;
  if (!v.empty() && (v.front() == '+' || v.front() == '-')) {
    negative = v.front() == '-';
    v.remove_prefix(1);
  }
  // Rules out an empty text, a lone sign, a second sign and blanks between digits: "+-5" and "1 0"
  // give none, while " -12 " arrives here as "12" with negative set.
  if (v.empty() || !std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::uint64_t magnitude = 0;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), magnitude);
  if (ec != std::errc() || end != v.data() + v.size()) return std::nullopt;
  // The negative side reaches one further than the positive one, so the magnitude
  // 9223372036854775808 is accepted only with a minus.
  constexpr std::uint64_t max_pos = static_cast<std::uint64_t>(INT64_MAX);
  if (!negative && magnitude > max_pos) return std::nullopt;
  if (negative && magnitude > max_pos + 1) return std::nullopt;
  // Subtracting in unsigned arithmetic also covers the lowest 64-bit value, whose magnitude has no
  // positive signed counterpart.
  return negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}

// The whole number a stored interval stands for; none for values that have no whole number (null, a list,
// letters, infinity) or none that fits 64 bits.
std::optional<std::int64_t> whole_number(JsonElement e) {
  switch (e.type()) {
    case element_type::INT64:
      return e.get_int64().value_unsafe();
    case element_type::BOOL:
      return e.get_bool().value_unsafe() ? 1 : 0;
    case element_type::DOUBLE: {
      const double d = std::trunc(e.get_double().value_unsafe());
      // 2^63 is exact as a double and INT64_MAX is not, so the upper bound is excluded; casting a
      // double outside the range would be undefined. 7.9 gives 7 and -0.5 gives 0.
      if (!std::isfinite(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0) return std::nullopt;
      return static_cast<std::int64_t>(d);
    }
    case element_type::STRING:
      return parse_int_text(e.get_string().value_unsafe());
    default:
      return std::nullopt;
  }
}

// Reads the keys in their fixed order into `c`; returns the reason at the first bad value.
std::string read_keys(JsonObject o, Config& c) {
  // The order of these blocks decides what survives a bad value, not the order in the file: a bad
  // autosave_interval on the file's first line still leaves the five other keys taken. The kind is
  // tested before each value_unsafe() call, which does no test of its own.
  if (auto v = member(o, "dark_mode"); v && v->is_bool() && !v->get_bool().value_unsafe())
    c.dark_mode = false;

  if (auto v = member(o, "extra_kategorien")) {
    if (!v->is_array()) return wrong_kind("extra_kategorien", *v);
    // Entries go straight into `c`, so ["A", 3, "B"] keeps "A", stops at 3 and never reaches the
    // keys below.
    for (JsonElement k : JsonArray(*v)) {
      if (!k.is_string()) return wrong_kind("extra_kategorien", k);
      c.extra_kategorien.emplace_back(k.get_string().value_unsafe());
    }
  }

  if (auto v = member(o, "recent_files")) {
    if (!v->is_array()) return wrong_kind("recent_files", *v);
    std::vector<std::string> texts;
    for (JsonElement p : JsonArray(*v)) {
      if (p.is_string()) texts.emplace_back(p.get_string().value_unsafe());
    }
    c.recent_files = existing_recent_files(texts);
  }

  if (auto v = member(o, "language"); v && v->is_string()) {
    const std::string_view lang = v->get_string().value_unsafe();
    if (lang == "de" || lang == "en") c.language = std::string(lang);
  }

  if (auto v = member(o, "autosave_enabled")) {
    // The program writes only true or false; anything else is a hand edit we do not guess at.
    if (!v->is_bool()) return wrong_kind("autosave_enabled", *v);
    c.autosave_enabled = v->get_bool().value_unsafe();
  }

  if (auto v = member(o, "autosave_interval")) {
    const auto n = whole_number(*v);
    if (!n) return wrong_kind("autosave_interval", *v);
    // Zero and negative numbers are not errors: 0, -3 and false all become 1.
    c.autosave_interval = std::max<std::int64_t>(1, *n);
  }
  return {};
}

}  // namespace

ConfigRead parse_config(std::string_view text) {
  ConfigRead out;
  auto parsed = parse_json(text);
  if (!parsed) {
    out.error = parsed.error();
    return out;
  }
  // The elements refer to the document held by `parsed`, so read_keys has to finish, with its
  // texts copied into the Config, before `parsed` goes out of scope.
  const JsonElement root = parsed->root();
  if (!root.is_object()) {
    out.error = "Die Einstellungsdatei enthält kein JSON-Objekt.";
    return out;
  }
  out.error = read_keys(JsonObject(root), out.config);
  return out;
}

std::string config_text(const Config& c) {
  JsonWriter w(JsonWriter::Style::Indented);
  w.begin_object();
  w.member("dark_mode", c.dark_mode);
  w.key("extra_kategorien");
  w.begin_array();
  for (const std::string& k : c.extra_kategorien) w.value(k);
  w.end_array();
  w.key("recent_files");
  w.begin_array();
  const std::size_t n = std::min(c.recent_files.size(), MAX_RECENT_FILES);
  for (std::size_t i = 0; i < n; ++i) w.value(c.recent_files[i]);
  w.end_array();
  w.member("language", c.language);
  w.member("autosave_enabled", c.autosave_enabled);
  w.member("autosave_interval", c.autosave_interval);
  w.end_object();
  return w.take();
}

std::vector<std::string> extra_kategorien_of(const std::vector<std::string>& kategorien) {
  std::vector<std::string> out;
  for (const std::string& k : kategorien) {
    if (std::find(std::begin(Node::BUILTIN_KATEGORIEN), std::end(Node::BUILTIN_KATEGORIEN), k) ==
        std::end(Node::BUILTIN_KATEGORIEN)) {
      out.push_back(k);
    }
  }
  return out;
}

void restore_kategorien(std::vector<std::string>& kategorien, const std::vector<std::string>& extra) {
  // A set of what is there already, so a file with very many entries loads in linear time.
  std::unordered_set<std::string> known(kategorien.begin(), kategorien.end());
  for (const std::string& k : extra) {
    // insert().second is true only for a text not seen before, so a repeat within `extra` is added
    // once too, and the entries already in the list keep their places.
    if (!k.empty() && known.insert(k).second) kategorien.push_back(k);
  }
}

// The category list is held by reference and must outlive this object.
Settings::Settings(std::string folder, std::vector<std::string>& kategorien)
    : folder_(std::move(folder)), kategorien_(kategorien) {}

std::string Settings::path() const {
  return folder_ + "/" + std::string(CONFIG_FILE_NAME);
}

Status Settings::load() {
  ConfigRead read;
  try {
    make_dirs(folder_);
    auto bytes = read_file(path());
    if (bytes) {
      read = parse_config(*bytes);
    } else {
      read.error = bytes.error();
    }
  } catch (const std::exception& e) {
    read.error = e.what();
  }
  // Has to run before the Config is moved away. The field is then rebuilt from the merged list,
  // which drops the file's empty, repeated and built-in entries and adds extras the list held
  // before.
  restore_kategorien(kategorien_, read.config.extra_kategorien);
  values_ = std::move(read.config);
  values_.extra_kategorien = extra_kategorien_of(kategorien_);
  set_language(values_.language);
  return read.error.empty() ? Status::success() : Status::failure(read.error);
}

Status Settings::save() {
  try {
    values_.extra_kategorien = extra_kategorien_of(kategorien_);
    // The text is complete before the folder or the file is touched, so a failure while building
    // it changes nothing on disk.
    const std::string text = config_text(values_);
    make_dirs(folder_);
    return write_file_atomic(path(), text);
  } catch (const std::exception& e) {
    return Status::failure(e.what());
  }
}

void Settings::push_recent(std::string_view path) {
  // The qualified name is needed: inside the class, push_recent alone would find this member and
  // not the free function.
  kolvera::push_recent(values_.recent_files, path);
  (void)save();
}

void Settings::forget_recent(std::string_view path) {
  kolvera::forget_recent(values_.recent_files, path);
  (void)save();
}

}  // namespace kolvera

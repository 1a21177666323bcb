#include "common/json.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "common/json_fault.h"
#include "common/numbers.h"
#include "common/text.h"

namespace kolvera {

ParsedJson::ParsedJson() = default;
ParsedJson::~ParsedJson() = default;
ParsedJson::ParsedJson(ParsedJson&&) noexcept = default;
ParsedJson& ParsedJson::operator=(ParsedJson&&) noexcept = default;

namespace {

// German for what simdjson reports, for the rare fault that the scan of the text does not place.
std::string simdjson_message(simdjson::error_code e) {
  switch (e) {
    case simdjson::EMPTY:
      return "Der Text ist leer.";
    case simdjson::DEPTH_ERROR:
      return "Das Dokument ist zu tief verschachtelt.";
    case simdjson::NUMBER_ERROR:
      return "Eine Zahl ist ungültig oder zu groß.";
    case simdjson::STRING_ERROR:
      return "Ein Text ist ungültig.";
    case simdjson::UNESCAPED_CHARS:
      return "Ein Text enthält ein Steuerzeichen ohne Escape-Folge.";
    case simdjson::UNCLOSED_STRING:
      return "Ein Text endet ohne schließendes Anführungszeichen.";
    case simdjson::UTF8_ERROR:
      return "Der Text ist kein gültiges UTF-8.";
    case simdjson::CAPACITY:
    case simdjson::MEMALLOC:
      return "Die Datei ist zu groß.";
    default:
      return "Der Aufbau des Dokuments ist fehlerhaft.";
  }
}

}  // namespace

std::optional<std::string> json_fault_message(std::string_view text) {
  const std::optional<JsonFault> f = find_json_fault(text);
  if (!f) return std::nullopt;
  return "Ungültiges JSON in Zeile " + std::to_string(f->line) + ", Spalte " + std::to_string(f->column) +
         ": " + f->what;
}

Result<JsonElement> parse_json_into(simdjson::dom::parser& parser, std::string_view text) {
  if (text.size() >= 3 && std::memcmp(text.data(), "\xEF\xBB\xBF", 3) == 0) {
    return Error{"Ungültiges JSON: Der Text beginnt mit einer Byte-Order-Markierung (BOM)."};
  }
  // simdjson counts a level only where it holds a value; one level more than ours keeps it from refusing
  // what the scan below accepts.
  if (parser.max_depth() != JSON_MAX_DEPTH + 1) {
    if (parser.allocate(std::max<std::size_t>(text.size(), 64), JSON_MAX_DEPTH + 1) != simdjson::SUCCESS) {
      return Error{"Ungültiges JSON: Die Datei ist zu groß."};
    }
  }
  // The parser copies the text into its own padded buffer, which it keeps for the next call.
  auto r = parser.parse(text.data(), text.size(), true);
  if (r.error() != simdjson::SUCCESS) {
    // simdjson says what went wrong but not where; a scan of the text finds the place.
    if (std::optional<std::string> m = json_fault_message(text)) return Error{*m};
    return Error{"Ungültiges JSON: " + simdjson_message(r.error())};
  }
  return r.value_unsafe();
}

Result<ParsedJson> parse_json(std::string_view text) {
  ParsedJson out;
  out.parser_ = std::make_unique<simdjson::dom::parser>();
  Result<JsonElement> root = parse_json_into(*out.parser_, text);
  if (!root) return Error{root.error()};
  out.root_ = *root;
  return out;
}

const char* json_kind_name(JsonElement e) {
  switch (e.type()) {
    case simdjson::dom::element_type::ARRAY:
      return "Liste";
    case simdjson::dom::element_type::OBJECT:
      return "Objekt";
    case simdjson::dom::element_type::INT64:
    case simdjson::dom::element_type::UINT64:
    case simdjson::dom::element_type::DOUBLE:
      return "Zahl";
    case simdjson::dom::element_type::STRING:
      return "Text";
    case simdjson::dom::element_type::BOOL:
      return "Wahrheitswert";
    case simdjson::dom::element_type::NULL_VALUE:
      return "null";
  }
  return "?";
}

Json to_json(JsonElement e) {
  switch (e.type()) {
    case simdjson::dom::element_type::ARRAY: {
      Json a = Json::array();
      for (JsonElement x : JsonArray(e)) a.push_back(to_json(x));
      return a;
    }
    case simdjson::dom::element_type::OBJECT: {
      // The object's own lookup is a linear scan; an index keeps objects with many members linear. A
      // repeated key keeps its first place and takes its last value.
      Json o = Json::object();
      auto& members = o.get_ref<Json::object_t&>();
      JsonObject obj(e);
      members.reserve(obj.size());
      std::unordered_map<std::string_view, std::size_t> index;
      index.reserve(obj.size());
      for (auto field : obj) {
        auto [it, fresh] = index.try_emplace(field.key, members.size());
        if (fresh)
          members.Json::object_t::Container::emplace_back(std::string(field.key), to_json(field.value));
        else
          (members.begin() + static_cast<std::ptrdiff_t>(it->second))->second = to_json(field.value);
      }
      return o;
    }
    case simdjson::dom::element_type::INT64:
      return Json(std::int64_t(e.get_int64().value_unsafe()));
    case simdjson::dom::element_type::UINT64:
      return Json(std::uint64_t(e.get_uint64().value_unsafe()));
    case simdjson::dom::element_type::DOUBLE:
      return Json(double(e.get_double().value_unsafe()));
    case simdjson::dom::element_type::STRING:
      return Json(std::string(e.get_string().value_unsafe()));
    case simdjson::dom::element_type::BOOL:
      return Json(bool(e.get_bool().value_unsafe()));
    case simdjson::dom::element_type::NULL_VALUE:
      return Json(nullptr);
  }
  return Json(nullptr);
}

JsonWriter::JsonWriter(Style style, std::size_t reserve) : style_(style) {
  out_.reserve(reserve);
}

void JsonWriter::newline_indent(std::size_t level) {
  // One append for the line end and the indent of all but absurdly deep levels.
  static constexpr std::string_view breaks =
      "\r\n                                                                "
      "                                                                ";
  const std::size_t width = level * 2;
  if (width + 2 <= breaks.size()) {
    out_.append(breaks.data(), width + 2);
  } else {
    out_ += "\r\n";
    out_.append(width, ' ');
  }
}

void JsonWriter::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (counts_.empty()) return;
  if (counts_.back()++ > 0) out_ += style_ == Style::Indented ? "," : ", ";
  if (style_ == Style::Indented) newline_indent(counts_.size());
}

void JsonWriter::open(char c) {
  before_value();
  out_ += c;
  counts_.push_back(0);
}

void JsonWriter::close(char c) {
  const int n = counts_.back();
  counts_.pop_back();
  if (n > 0 && style_ == Style::Indented) newline_indent(counts_.size());
  out_ += c;
}

void JsonWriter::begin_object() {
  open('{');
}
void JsonWriter::end_object() {
  close('}');
}
void JsonWriter::begin_array() {
  open('[');
}
void JsonWriter::end_array() {
  close(']');
}

void JsonWriter::key(std::string_view k) {
  before_value();
  raw_string(k);
  out_ += ": ";
  after_key_ = true;
}

namespace {

// True when one of the eight bytes needs a look of its own: a control character, '"', '\\' or a byte
// of a multi-byte sequence. Exact as a yes/no answer (the classic has-less and has-zero bit tricks).
inline bool needs_attention(std::uint64_t w) {
  constexpr std::uint64_t ones = 0x0101010101010101ull;
  constexpr std::uint64_t highs = 0x8080808080808080ull;
  const std::uint64_t control = (w - ones * 0x20) & ~w & highs;
  const std::uint64_t q = w ^ (ones * '"');
  const std::uint64_t quote = (q - ones) & ~q & highs;
  const std::uint64_t b = w ^ (ones * '\\');
  const std::uint64_t backslash = (b - ones) & ~b & highs;
  return ((control | quote | backslash) | (w & highs)) != 0;
}

}  // namespace

void JsonWriter::raw_string(std::string_view s) {
  static constexpr char hex[] = "0123456789abcdef";
  out_ += '"';
  const std::size_t n = s.size();
  std::size_t run = 0;  // start of the pending run of bytes that are copied as they are
  std::size_t i = 0;
  while (i < n) {
    // Plain ASCII, the bulk of every file (Base64 pictures above all), eight bytes at a time.
    while (i + 8 <= n) {
      std::uint64_t w;
      std::memcpy(&w, s.data() + i, 8);
      if (needs_attention(w)) break;
      i += 8;
    }
    if (i >= n) break;
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      // Broken UTF-8 (a text cut in bytes) would make the whole file unreadable for the parser:
      // each malformed byte is written as U+FFFD instead.
      std::size_t j = i;
      if (next_cp(s, j) != 0xFFFD || j - i == 3) {
        i = j;
        continue;
      }
      out_.append(s.data() + run, i - run);
      out_ += "\xEF\xBF\xBD";
      run = ++i;
      continue;
    }
    if (c >= 0x20 && c != '"' && c != '\\') {
      ++i;
      continue;
    }
    out_.append(s.data() + run, i - run);
    run = ++i;
    switch (c) {
      case '"':
        out_ += "\\\"";
        break;
      case '\\':
        out_ += "\\\\";
        break;
      case '\n':
        out_ += "\\n";
        break;
      case '\r':
        out_ += "\\r";
        break;
      case '\t':
        out_ += "\\t";
        break;
      case '\b':
        out_ += "\\b";
        break;
      case '\f':
        out_ += "\\f";
        break;
      default:
        out_ += "\\u00";
        out_ += hex[c >> 4];
        out_ += hex[c & 15];
    }
  }
  out_.append(s.data() + run, n - run);
  out_ += '"';
}

void JsonWriter::value(std::string_view s) {
  before_value();
  raw_string(s);
}
// Whole numbers are most of the numbers in a project file: written without a temporary string.
static void append_int(std::string& out, std::int64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

void JsonWriter::value(std::int64_t v) {
  before_value();
  append_int(out_, v);
}
void JsonWriter::value(double v) {
  before_value();
  out_ += format_real(v);
}
void JsonWriter::value(const Num& n) {
  before_value();
  if (n.is_int)
    append_int(out_, n.i);
  else
    out_ += format_real(n.d);
}
void JsonWriter::value(bool b) {
  before_value();
  out_ += b ? "true" : "false";
}
void JsonWriter::null() {
  before_value();
  out_ += "null";
}

void JsonWriter::value(const Json& j) {
  switch (j.type()) {
    case Json::value_t::object:
      begin_object();
      for (auto it = j.begin(); it != j.end(); ++it) {
        key(it.key());
        value(it.value());
      }
      end_object();
      break;
    case Json::value_t::array:
      begin_array();
      for (const auto& x : j) value(x);
      end_array();
      break;
    case Json::value_t::string:
      value(std::string_view(j.get_ref<const std::string&>()));
      break;
    case Json::value_t::boolean:
      value(j.get<bool>());
      break;
    case Json::value_t::number_integer:
      value(j.get<std::int64_t>());
      break;
    case Json::value_t::number_unsigned:
      before_value();
      out_ += std::to_string(j.get<std::uint64_t>());
      break;
    case Json::value_t::number_float:
      value(j.get<double>());
      break;
    default:
      null();
      break;
  }
}

std::string write_json(const Json& j, JsonWriter::Style style) {
  JsonWriter w(style);
  w.value(j);
  return w.take();
}

}  // namespace kolvera

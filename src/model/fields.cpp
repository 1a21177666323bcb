/*
 * Turns parsed JSON values into C++ fields by switching on simdjson's element type, and reports a
 * mismatch as a Status whose German message names the member. The plain text reader does the
 * conversion; the overload with StoredKinds, optional_text and optional_colour build on it in that
 * order. A failed read in text, number or integer leaves `out` as it was.
 */
#include "model/fields.h"

#include <cmath>

namespace kolvera::fields {

using simdjson::dom::element_type;

static std::string quoted(std::string_view name) {
  return "„" + std::string(name) + "“";
}

Status missing(std::string_view name) {
  return Status::failure("Pflichtfeld " + quoted(name) + " fehlt");
}

Status text(JsonElement v, std::string_view name, std::string& out) {
  switch (v.type()) {
    case element_type::STRING:
      out.assign(v.get_string().value_unsafe());
      return {};
    case element_type::NULL_VALUE:
      out.clear();
      return {};
    case element_type::INT64:
      out = format_int(v.get_int64().value_unsafe());
      return {};
    // simdjson reports UINT64 only for whole numbers above the INT64 maximum, so this case never
    // overlaps the one before.
    case element_type::UINT64:
      out = std::to_string(v.get_uint64().value_unsafe());
      return {};
    case element_type::DOUBLE:
      out = format_real(v.get_double().value_unsafe());
      return {};
    case element_type::BOOL:
      out = v.get_bool().value_unsafe() ? "true" : "false";
      return {};
    default:
      return Status::failure("Feld " + quoted(name) + " muss ein Text sein, ist aber " + json_kind_name(v));
  }
}

Status text(JsonElement v, std::string_view name, std::string& out, StoredKinds& kinds) {
  Status st = text(v, name, out);
  if (!st) return st;
  if (v.type() == element_type::STRING)
    kinds.forget(name);  // a repeated member counts with its last value
  else
    kinds.keep(name, to_json(v));
  return st;
}

Status optional_text(JsonElement v, std::string_view name, std::optional<std::string>& out,
                     StoredKinds* kinds) {
  if (v.type() == element_type::NULL_VALUE) {
    out.reset();
    // A null is forgotten here, whereas the text overload with `kinds` would keep it: the reset
    // optional already stands for null.
    if (kinds) kinds->forget(name);
    return {};
  }
  // Read into a local, so a failed read leaves the caller's optional unchanged.
  std::string s;
  Status st = kinds ? text(v, name, s, *kinds) : text(v, name, s);
  if (st) out = std::move(s);
  return st;
}

Status optional_colour(JsonElement v, std::string_view name, std::optional<std::string>& out,
                       StoredKinds* kinds) {
  Status st = optional_text(v, name, out, kinds);
  if (out && out->empty()) out.reset();
  return st;
}

Status number(JsonElement v, std::string_view name, Num& out) {
  switch (v.type()) {
    case element_type::INT64:
      out = Num::integer(v.get_int64().value_unsafe());
      return {};
    case element_type::UINT64:
      // A double holds 53 significant bits, so a value this large may be rounded.
      out = Num::real(static_cast<double>(v.get_uint64().value_unsafe()));
      return {};
    case element_type::DOUBLE: {
      double d = v.get_double().value_unsafe();
      if (!std::isfinite(d)) break;
      out = Num::real(d);
      return {};
    }
    default:
      break;
  }
  return Status::failure("Feld " + quoted(name) + " muss eine Zahl sein, ist aber " + json_kind_name(v));
}

Status integer(JsonElement v, std::string_view name, std::int64_t& out) {
  constexpr std::int64_t limit = INTEGER_LIMIT;
  if (v.type() == element_type::INT64) {
    const std::int64_t i = v.get_int64().value_unsafe();
    if (i > limit || i < -limit) return Status::failure("Feld " + quoted(name) + " ist zu groß");
    out = i;
    return {};
  }
  if (v.type() == element_type::UINT64) return Status::failure("Feld " + quoted(name) + " ist zu groß");
  if (v.type() == element_type::DOUBLE) {
    double d = v.get_double().value_unsafe();
    // Takes whole numbers written with a fraction or exponent: 3.0 gives 3, while 3.5 falls
    // through to the error. The bound 9.0e15 lies just under INTEGER_LIMIT (9007199254740992), so
    // the cast cannot overflow.
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15) {
      out = static_cast<std::int64_t>(d);
      return {};
    }
  }
  return Status::failure("Feld " + quoted(name) + " muss eine ganze Zahl sein, ist aber " +
                         json_kind_name(v));
}

}  // namespace kolvera::fields

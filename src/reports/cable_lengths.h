#pragma once
// Cable lengths as the lists add them up. A cable's length is free text; only a text that reads in full
// as a decimal number counts, everything else still counts the cable but adds nothing to a total.
#include <optional>
#include <string>
#include <string_view>

namespace kolvera {

// The length in metres, or nothing. Accepted: ASCII white space around an optional sign, digits with an
// optional point ("5", "-2.5", ".5", "5."), and an optional exponent ("1e3"). Not accepted: a comma
// ("5,5"), units ("5 m"), digit separators, "inf"/"nan", and anything whose value is not finite.
std::optional<double> parse_length(std::string_view text);

// A total as the lists show it: exactly one decimal, a point, no grouping, then " m" ("1250.0 m").
std::string format_length_total(double metres);

// One cable type's figures; the three built-in types are always listed, in table order.
struct CableTypeTotal {
  std::string type;
  std::string color;  // the type's colour, empty for a type outside the table
  long long count = 0;
  double metres = 0.0;
  bool operator==(const CableTypeTotal&) const = default;
};

}  // namespace kolvera

namespace kolvera {

// Adds a length to a total unless it does not read or the total would stop being finite.
inline void add_length(double& total, std::string_view text) {
  if (auto v = parse_length(text)) {
    const double t = total + *v;
    if (t - t == 0.0) total = t;  // finite
  }
}

}  // namespace kolvera

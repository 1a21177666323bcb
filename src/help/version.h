#pragma once
// The program's version and the version numbers the update check compares.
#include <compare>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"

namespace kolvera {

// The program's version: shown in the about and update dialogs, sent as "Kolvera/<VERSION>" and compared
// with the version the update server offers.
inline constexpr std::string_view VERSION = "6.0";

// One element of a version number, of any size: servers may send parts too large for a machine integer.
struct VersionPart {
  bool negative = false;
  std::string digits = "0";  // no leading zeros
  bool operator==(const VersionPart&) const = default;
  std::strong_ordering operator<=>(const VersionPart& o) const;
};

// A sequence of one or more integers; (0) stands for a text that does not read.
struct VersionNumber {
  std::vector<VersionPart> parts;
  bool operator==(const VersionNumber&) const = default;
  // Element by element from the left; a longer number whose first elements equal the shorter is greater.
  std::strong_ordering operator<=>(const VersionNumber& o) const;
  std::string text() const;  // "6.1.2"
};

// Dot-separated integers; blanks at both ends and around each part are allowed, leading zeros too, and a
// sign before the digits. Anything else (an empty part, a letter, a sign inside) gives (0).
VersionNumber parse_version(std::string_view text);
// A value of the version document: a text as above; a whole number by its digits, a real one by its
// shortest form ("6.1", "6.0"); anything else gives (0).
VersionNumber parse_version_value(const Json& value);

}  // namespace kolvera

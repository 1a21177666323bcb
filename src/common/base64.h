#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace kolvera {

std::string base64_encode(std::string_view bytes);
// Characters outside the alphabet are skipped; a padding sequence ends the input. Returns nothing when
// the data characters do not end on a whole group (wrong or missing padding).
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace kolvera

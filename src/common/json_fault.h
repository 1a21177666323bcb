#pragma once
// Where a text fails to be JSON, found by one scan that builds nothing: a file that the parser refuses
// gets a message with line and column without parsing it a second time into a document.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kolvera {

// Objects and arrays nest at most this deep in any file we read; project files need about eight.
inline constexpr std::size_t JSON_MAX_DEPTH = 512;

struct JsonFault {
  std::size_t line = 1, column = 1;  // 1-based; columns count code points
  std::string what;                  // German, a complete sentence
};

// The first fault of the text as our parser reads it (numbers within the range of a double or a 64-bit
// integer, UTF-8, strict escapes and surrogate pairs, at most `max_depth` open objects and arrays), or
// none when the scan finds nothing wrong.
std::optional<JsonFault> find_json_fault(std::string_view text, std::size_t max_depth = JSON_MAX_DEPTH);
// The message parse_json (common/json.h) gives a text the scan finds at fault, found without the parser's
// buffers (several times the text's size); none when the scan finds nothing wrong.
std::optional<std::string> json_fault_message(std::string_view text);

}  // namespace kolvera

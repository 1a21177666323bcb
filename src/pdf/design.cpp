/*
 * Folds a text of several lines into one, copying it unsplit when no byte can belong to a line
 * end.
 */
#include "pdf/design.h"

#include <algorithm>

#include "common/text.h"

namespace kolvera::pdf {

std::string one_run(std::string_view text) {
  // Non-ASCII bytes count as well, since line ends such as U+2028 are encoded in them.
  const bool has_break = std::any_of(text.begin(), text.end(), [](char c) {
    return c == '\n' || c == '\r' || c == '\v' || c == '\f' || (c >= 0x1C && c <= 0x1E) || (c & 0x80);
  });
  if (!has_break) return std::string(text);
  const auto lines = split_lines(text);
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) out += " / ";
    out += lines[i];
  }
  return out;
}

}  // namespace kolvera::pdf

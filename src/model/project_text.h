#pragma once
// The project file's text cut into its top-level members, and record arrays into runs of records, by
// quotes and brackets alone. The load parses each run on its own (a few tens of kilobytes), so the
// parser's buffers stay small and warm instead of growing to several times the whole file.
//
// The cut is conservative: anything outside the plain form of the files we write (a key with an escape
// or a non-ASCII byte, a repeated key, nesting near the depth limit, stray bytes between members) gives
// no cut, and the caller parses the whole text as one document. Whether the pieces are valid JSON is for
// the parser to say; the bytes between them are checked here.
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace kolvera {

// Records are parsed a run at a time: few parser calls, small buffers (an eighth of the size from which
// record arrays are read in shares side by side; a build option).
std::size_t element_run_bytes();

// Consecutive elements of an array as they stand in the text, separators between them included. The cut
// keeps runs rather than elements: an index of every element of an array of small ones would be many
// times the text's size.
struct ElementRun {
  std::string_view text;
  std::size_t count = 0;
  bool operator==(const ElementRun&) const = default;
};

struct TextMember {
  std::string_view key;    // as written, without quotes
  std::string_view value;  // the value's text
  // For an array value, its elements in runs of at least element_run_bytes() (the last one aside), cut in
  // the same pass; none for any other value.
  std::optional<std::vector<ElementRun>> runs;
};

// The members of the top-level object in order, arrays cut into their elements, or none when the text is
// not of the plain form.
std::optional<std::vector<TextMember>> split_members(std::string_view text);

}  // namespace kolvera

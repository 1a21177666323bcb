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

struct TextMember {
  std::string_view key;    // as written, without quotes
  std::string_view value;  // the value's text
  // For an array value, its elements' texts (cut in the same pass); none for any other value.
  std::optional<std::vector<std::string_view>> elements;
};

// The members of the top-level object in order, arrays cut into their elements, or none when the text is
// not of the plain form.
std::optional<std::vector<TextMember>> split_members(std::string_view text);

}  // namespace kolvera

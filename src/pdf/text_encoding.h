#pragma once
// UTF-8 text as byte runs for the base-14 fonts: the text font in WinAnsi encoding, and the Symbol and
// ZapfDingbats fonts for the characters WinAnsi lacks. A character none of them holds becomes one fixed
// replacement glyph, so nothing is dropped or changed without a trace.
#include <string>
#include <string_view>
#include <vector>

namespace kolvera::pdf {

enum class Face { Text, Symbol, Dingbats };

struct GlyphRun {
  Face face = Face::Text;
  std::string bytes;  // single-byte codes of that face, never 0
  bool operator==(const GlyphRun&) const = default;
};

// ZapfDingbats "❏" (U+274F): drawn for every character no base-14 font holds.
inline constexpr char REPLACEMENT_CODE = 0x6F;
inline constexpr char32_t REPLACEMENT_CHAR = U'\u274F';

// The text in composed form (a + U+0308 is ä), split into runs. Variation selectors, zero-width
// joiners and other invisible format characters are left out; control characters (line ends
// included) are replaced, since a run is one line.
std::vector<GlyphRun> encode_text(std::string_view utf8);

// WinAnsi code of a character, 0 when WinAnsi has none.
unsigned char winansi_code(char32_t c);

}  // namespace kolvera::pdf

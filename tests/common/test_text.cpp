// Text rules on UTF-8: lengths and cuts in code points, Python's line splitting and white space.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/text.h"

namespace kolvera {
namespace {

using Lines = std::vector<std::string>;

TEST(CodePoints, LengthCountsCodePoints) {
  struct Case {
    const char* in;
    std::size_t n;
  };
  const Case cases[] = {
      {"", 0},     {"abc", 3},   {"ä", 1},      {"🔒", 1},
      {"a🔒ä", 3}, {"Größe", 5}, {"\u2028", 1}, {"e\u0301", 2},  // a combining mark is its own code point
      {"\xFF", 1}, {"a\xC3", 2},                                 // malformed bytes count one each
  };
  for (const auto& c : cases) EXPECT_EQ(cp_length(c.in), c.n) << c.in;
}

TEST(CodePoints, CutsNeverSplitACodePoint) {
  struct Case {
    const char* in;
    std::size_t n;
    const char* left;
    const char* mid;
  };
  const Case cases[] = {
      {"a🔒ä", 0, "", "a🔒ä"},  {"a🔒ä", 1, "a", "🔒ä"}, {"a🔒ä", 2, "a🔒", "ä"}, {"a🔒ä", 3, "a🔒ä", ""},
      {"a🔒ä", 99, "a🔒ä", ""}, {"", 2, "", ""},         {"ÄÖÜ", 2, "ÄÖ", "Ü"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cp_left(c.in, c.n), c.left) << c.in << " left " << c.n;
    EXPECT_EQ(cp_mid(c.in, c.n), c.mid) << c.in << " mid " << c.n;
  }
}

TEST(SplitLines, MatchesPythonSplitlines) {
  struct Case {
    const char* in;
    Lines out;
  };
  // Expected lists are Python's str.splitlines() of the same texts.
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"\n", {""}},
      {"a\n\n", {"a", ""}},
      {"\n\nb", {"", "", "b"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\rb", {"a", "b"}},
      {"a\r\rb", {"a", "", "b"}},
      {"\r\r\n", {"", ""}},
      {"x\r", {"x"}},
      {"a\vb\fc", {"a", "b", "c"}},
      {"a\x1C"
       "b\x1D"
       "c\x1E"
       "d\x1F"
       "e",
       {"a", "b", "c",
        "d\x1F"
        "e"}},  // U+001F is no line end
      {"a\u0085b", {"a", "b"}},
      {"a\u2028b\u2029c", {"a", "b", "c"}},
      {"ä\r\n🔒", {"ä", "🔒"}},
      {"a\tb", {"a\tb"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(split_lines(c.in), c.out) << testing::PrintToString(std::string(c.in));
}

// Every code point Python's str.isspace() accepts, and no other.
TEST(Trim, WhiteSpaceIsExactlyPythonsSet) {
  const std::vector<char32_t> python = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x1C,   0x1D,   0x1E,
                                        0x1F,   0x20,   0x85,   0xA0,   0x1680, 0x2000, 0x2001, 0x2002,
                                        0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A,
                                        0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    const bool expected = std::find(python.begin(), python.end(), c) != python.end();
    ASSERT_EQ(is_unicode_space(c), expected) << std::hex << "U+" << static_cast<unsigned>(c);
  }
}

TEST(Trim, MatchesPythonStrip) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Expected texts are Python's str.strip() of the same texts.
  const Case cases[] = {
      {"", ""},
      {"   ", ""},
      {" \t a b \n", "a b"},
      {"\x1C\x1D\x1E\x1F"
       "a\x1F",
       "a"},
      {"\u00A0x\u3000", "x"},
      {"\u2003ä\u2028", "ä"},
      {"\u0085a\u0085", "a"},
      {"\u200Bx\u200B", "\u200Bx\u200B"},  // zero width space is no white space
      {"\uFEFFx", "\uFEFFx"},
      {"🔒 ", "🔒"},
      {" a\u00A0b ", "a\u00A0b"},
  };
  for (const auto& c : cases) EXPECT_EQ(trim(c.in), c.out) << testing::PrintToString(std::string(c.in));
}

TEST(ToLower, UnicodeAndLocaleIndependent) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"ABC xyz 1", "abc xyz 1"},
      {"ÄÖÜ", "äöü"},
      {"Straße", "straße"},
      {"ẞ", "ß"},
      {"KÄBEL-1", "käbel-1"},
      {"ΑΒΓ", "αβγ"},
      {"ПРИВЕТ", "привет"},
      {"ÀÉÎÕÜ", "àéîõü"},
      {"🔒A", "🔒a"},
      {"", ""},
      // The context rules: a capital sigma at the end of a word becomes the final form.
      {"ΟΔΟΣ", "οδος"},
      {"ΟΔΟΣ ΚΑΙ ΣΠΙΤΙ", "οδος και σπιτι"},
      {"ΣΑΣ.", "σας."},
      {"Σ", "σ"},                // alone it is no word end
      {"İstanbul", "i̇stanbul"},  // dotted capital I: i with a combining dot, in any locale
      {"ǅ", "ǆ"},
      {"ＡＢＣ", "ａｂｃ"},
      {"A\xFF"
       "B",
       "a\xEF\xBF\xBD"
       "b"},  // a malformed byte is mended, not dropped
      {"×ÞØ µ¿ÿ Ÿ", "×þø µ¿ÿ ÿ"},
      {"B\xC3", "b\xEF\xBF\xBD"},  // a sequence cut off
      {"\xC3(Ä", "\xEF\xBF\xBD(ä"},
  };
  for (const auto& c : cases) EXPECT_EQ(to_lower(c.in), c.out) << c.in;
  // Appending lowers only what is appended.
  std::string to = "X";
  for (const char* part : {"ÄB", "ΟΔΟΣ", "Ç"}) append_lower(to, part);
  EXPECT_EQ(to, "Xäbοδοςç");
}

TEST(CpLess, OrdersByCodePoint) {
  struct Case {
    const char* a;
    const char* b;
  };
  // Each pair is in strictly ascending code-point order.
  const Case cases[] = {
      {"", "a"},   {"ab", "abc"},    {"Z", "a"}, {"z", "ä"}, {"\x7F", "\u0080"},  // bytes compare unsigned
      {"ä", "🔒"}, {"\uFF5E", "🔒"},  // U+FF5E < U+1F512, though UTF-16 units would say otherwise
      {"Ä", "ä"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(cp_less(c.a, c.b)) << c.a << " < " << c.b;
    EXPECT_FALSE(cp_less(c.b, c.a)) << c.b << " < " << c.a;
  }
  EXPECT_FALSE(cp_less("ä", "ä"));
}

TEST(FormatPlaceholders, FillsInOrder) {
  struct Case {
    const char* pattern;
    std::vector<std::string> args;
    const char* out;
  };
  const Case cases[] = {
      {"{} von {}", {"1", "2"}, "1 von 2"},
      {"{:.0f} %", {"12"}, "12 %"},
      {"{}: {:.0f} m", {"Kabel", "40"}, "Kabel: 40 m"},
      {"ohne", {"x"}, "ohne"},
      {"{} und {}", {"a"}, "a und "},  // a missing argument gives nothing, never a crash
      {"{x} {}", {"a"}, "{x} a"},      // other braces are text
      {"{", {"a"}, "{"},
      {"a {} b", {"{}"}, "a {} b"},  // an argument is not scanned again
      {"🔒 {}", {"ä"}, "🔒 ä"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_placeholders(c.pattern, c.args), c.out) << c.pattern;
}

// Meant for file names built from user data: every control character goes, tabs and line breaks too.
TEST(StripControls, RemovesEveryControlCharacter) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"Haus 1", "Haus 1"},
      {"a\tb", "ab"},
      {"a\nb\r\n", "ab"},
      {std::string("a\0b", 3), "ab"},
      {"\x01\x1B[31mrot\x1F", "[31mrot"},
      {"a\x7F"
       "b",
       "ab"},
      {"a\u0085b\u009Fc\u0080", "abc"},  // C1
      {"\u00A0ä🔒", "\u00A0ä🔒"},        // first code point after C1 stays
      {"a\u2028b", "a\u2028b"},          // a line separator is no control character
  };
  for (const auto& c : cases) EXPECT_EQ(strip_controls(c.in), c.out) << testing::PrintToString(c.in);
}

TEST(Utf8, EncodeDecodeRoundTrip) {
  const char32_t cps[] = {0x0,    0x41,   0x7F,   0x80,   0xE4,    0x7FF,   0x800,
                          0xD7FF, 0xE000, 0xFFFD, 0xFFFF, 0x10000, 0x1F512, 0x10FFFF};
  for (char32_t c : cps) {
    std::string s;
    append_utf8(s, c);
    std::size_t i = 0;
    EXPECT_EQ(next_cp(s, i), c) << std::hex << static_cast<unsigned>(c);
    EXPECT_EQ(i, s.size());
  }
  // Overlong forms, surrogates and truncated sequences are replaced one byte at a time.
  const char* bad[] = {"\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82", "\x80"};
  for (const char* b : bad) {
    const std::string s = b;
    std::size_t i = 0;
    EXPECT_EQ(next_cp(s, i), 0xFFFDu) << testing::PrintToString(s);
    EXPECT_EQ(i, 1u);
  }
}

}  // namespace
}  // namespace kolvera

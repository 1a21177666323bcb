/*
 * Checks how UTF-8 text is cut into runs of one-byte codes, where neighbouring characters of the
 * same face share a run. Text takes the WinAnsi characters, while Symbol and Dingbats serve what
 * it lacks. Anything without a code, a control character or broken byte included, becomes the
 * replacement mark in Dingbats, and invisible joiners and selectors are dropped.
 */
#include <gtest/gtest.h>

#include "pdf/text_encoding.h"

namespace kolvera::pdf {
namespace {

struct EncodingCase {
  const char* text;
  std::vector<GlyphRun> want;
};

// A string and not a char, so that two marks in a row can be written as R + R.
const std::string R(1, REPLACEMENT_CODE);

TEST(EncodeText, MapsToWinAnsiSymbolDingbatsOrTheReplacement) {
  const EncodingCase cases[] = {
      {"", {}},
      {"Switch 1", {{Face::Text, "Switch 1"}}},
      {"Größe Ä",
       {{Face::Text,
         "Gr\xF6\xDF"
         "e \xC4"}}},
      {"a\xCC\x88", {{Face::Text, "\xE4"}}},  // decomposed ä composes
      {"5 €", {{Face::Text, "5 \x80"}}},
      {"„Kabel“ – …", {{Face::Text, "\x84Kabel\x93 \x96 \x85"}}},
      {"LC↔SC", {{Face::Text, "LC"}, {Face::Symbol, "\xAB"}, {Face::Text, "SC"}}},
      {"Ω≤∞", {{Face::Symbol, "\x57\xA3\xA5"}}},
      {"ok ✓", {{Face::Text, "ok "}, {Face::Dingbats, "\x33"}}},
      {"①★", {{Face::Dingbats, "\xAC\x48"}}},
      {"🔒 Tür", {{Face::Dingbats, R}, {Face::Text, " T\xFCr"}}},
      {"❤️", {{Face::Dingbats, "\xA4"}}},           // the variation selector is invisible
      {"👩‍💻", {{Face::Dingbats, R + R}}},  // joined emoji: each part marked, the joiner dropped
      {"a\tb", {{Face::Text, "a"}, {Face::Dingbats, R}, {Face::Text, "b"}}},
      {"中", {{Face::Dingbats, R}}},
      {"\xFF", {{Face::Dingbats, R}}},  // a broken byte
  };
  for (const auto& c : cases) EXPECT_EQ(encode_text(c.text), c.want) << c.text;
}

TEST(EncodeText, WinAnsiCodes) {
  EXPECT_EQ(winansi_code(U'€'), 0x80);
  EXPECT_EQ(winansi_code(U'Ÿ'), 0x9F);
  EXPECT_EQ(winansi_code(U'ÿ'), 0xFF);
  EXPECT_EQ(winansi_code(0x81), 0);  // a C1 control, not a character
  // A result of 0 means that WinAnsi has no such character and another face has to be tried.
  EXPECT_EQ(winansi_code(U'↔'), 0);
  EXPECT_EQ(winansi_code(0x1F), 0);
}

}  // namespace
}  // namespace kolvera::pdf

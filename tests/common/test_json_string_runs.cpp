// The writer copies plain ASCII in runs of eight bytes: escapes, non-ASCII text and broken bytes must
// come out the same wherever they stand relative to those runs.
#include <gtest/gtest.h>

#include <string>

#include "common/json.h"

namespace kolvera {
namespace {

// The expected text, one byte at a time: Python's json.dumps(s, ensure_ascii=False) for valid UTF-8.
std::string escaped(const std::string& expected_special, std::size_t before, std::size_t after) {
  return "\"" + std::string(before, 'a') + expected_special + std::string(after, 'b') + "\"";
}

TEST(JsonWriterRuns, SpecialBytesAtEveryPosition) {
  struct Case {
    std::string in, out;
  } specials[] = {
      {"\"", "\\\""},
      {"\\", "\\\\"},
      {"\n", "\\n"},
      {"\x01", "\\u0001"},
      {"\x1f", "\\u001f"},
      {"\x7f", "\x7f"},
      {" ", " "},
      {"ü", "ü"},
      {"🔒", "🔒"},
      {"\xFF", "\uFFFD"},
      {"Gr\xC3", "Gr\uFFFD"},
      {"\uFFFD", "\uFFFD"},
      {"!#[]~", "!#[]~"},
      {"\xE2\x82", "\uFFFD\uFFFD"},
  };
  for (const auto& c : specials) {
    for (std::size_t before = 0; before <= 17; ++before) {
      for (std::size_t after : {0u, 1u, 7u, 8u, 9u, 23u}) {
        const std::string in = std::string(before, 'a') + c.in + std::string(after, 'b');
        JsonWriter w(JsonWriter::Style::Compact);
        w.value(in);
        ASSERT_EQ(w.text(), escaped(c.out, before, after))
            << testing::PrintToString(c.in) << " after " << before << " bytes, " << after << " after it";
      }
    }
  }
}

TEST(JsonWriterRuns, LongTextsWithManySpecials) {
  std::string in, out = "\"";
  for (int i = 0; i < 200; ++i) {
    in += "Zeile " + std::to_string(i) + "\tmit \"Zitat\" und Größe\n";
    out += "Zeile " + std::to_string(i) + "\\tmit \\\"Zitat\\\" und Größe\\n";
  }
  out += "\"";
  JsonWriter w(JsonWriter::Style::Compact);
  w.value(in);
  EXPECT_EQ(w.text(), out);
}

TEST(JsonWriterRuns, DeepIndentation) {
  // Deeper than any project file, to cover indents beyond the writer's prepared line start.
  Json j = 1;
  for (int i = 0; i < 80; ++i) j = Json::array({j});
  const std::string text = write_json(j, JsonWriter::Style::Indented);
  EXPECT_NE(text.find("\r\n" + std::string(160, ' ') + "1\r\n" + std::string(158, ' ') + "]"),
            std::string::npos);
  auto parsed = parse_json(text);
  ASSERT_TRUE(parsed) << parsed.error();
  EXPECT_EQ(write_json(to_json(parsed->root()), JsonWriter::Style::Indented), text);
}

}  // namespace
}  // namespace kolvera

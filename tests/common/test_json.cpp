// JSON text as every file we write has it, and the reader's refusals.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "common/json.h"
#include "common/json_fault.h"

namespace kolvera {
namespace {

using Style = JsonWriter::Style;

// Drops each CR, not just those before an LF. That is harmless for JSON text, where a CR inside a
// string has to be written as an escape.
std::string crlf_to_lf(std::string s) {
  std::string out;
  for (char c : s)
    if (c != '\r') out += c;
  return out;
}

// The same value written through the writer's calls, as the project code writes its records.
void write_sample(JsonWriter& w) {
  // The calls must nest and follow each other exactly as the golden texts below do, since members
  // come out in call order. A change here needs the same change in both texts.
  w.begin_object();
  w.member("name", "Größe 🔒");
  // The integer 40 and the real 40.0 on the next line must stay apart in the output, as "40" and
  // "40.0".
  w.member("count", 40);
  w.member("length", 40.0);
  // The sum is not the double nearest to 0.3, so it takes 17 digits to write it so that it reads
  // back the same.
  w.member("ratio", 0.1 + 0.2);
  w.member("tiny", 1e-05);
  w.member("big", Num::real(1e16));
  w.key("items");
  w.begin_array();
  w.value(Num::integer(1));
  w.value(2.5);
  w.value("x");
  w.value(true);
  w.value(false);
  w.null();
  // Empty containers as array elements: even when indented they are written as [] and {} with no
  // line break inside.
  w.begin_array();
  w.end_array();
  w.begin_object();
  w.end_object();
  w.end_array();
  w.key("nested");
  w.begin_object();
  w.key("empty");
  w.begin_array();
  w.end_array();
  w.key("obj");
  w.begin_object();
  w.member("k", std::int64_t{-3});
  w.end_object();
  w.end_object();
  w.end_object();
}

// Python's json.dumps(value, indent=2, ensure_ascii=False) with CR LF line ends.
const std::string kSampleIndented =
    "{\r\n  \"name\": \"Größe 🔒\",\r\n  \"count\": 40,\r\n  \"length\": 40.0,\r\n"
    "  \"ratio\": 0.30000000000000004,\r\n  \"tiny\": 1e-05,\r\n  \"big\": 1e+16,\r\n  \"items\": [\r\n"
    "    1,\r\n    2.5,\r\n    \"x\",\r\n    true,\r\n    false,\r\n    null,\r\n    [],\r\n    {}\r\n  "
    "],\r\n"
    "  \"nested\": {\r\n    \"empty\": [],\r\n    \"obj\": {\r\n      \"k\": -3\r\n    }\r\n  }\r\n}";
// Python's json.dumps(value, ensure_ascii=False).
const std::string kSampleCompact =
    "{\"name\": \"Größe 🔒\", \"count\": 40, \"length\": 40.0, \"ratio\": 0.30000000000000004, "
    "\"tiny\": 1e-05, \"big\": 1e+16, \"items\": [1, 2.5, \"x\", true, false, null, [], {}], "
    "\"nested\": {\"empty\": [], \"obj\": {\"k\": -3}}}";

TEST(JsonWriter, IndentedGolden) {
  JsonWriter w(Style::Indented);
  write_sample(w);
  EXPECT_EQ(w.text(), kSampleIndented);
}

TEST(JsonWriter, CompactGolden) {
  JsonWriter w(Style::Compact);
  write_sample(w);
  // Fetched with take(), while the indented test uses text(), so both ways of getting the result
  // are covered.
  EXPECT_EQ(w.take(), kSampleCompact);
}

TEST(JsonWriter, EmptyAndScalarDocuments) {
  struct Case {
    Json in;
    const char* indented;
    const char* compact;
  };
  // Empty containers stay on one line in either style, while a single element is enough to break
  // the line. A bare scalar is a whole document, and no line end follows the last character.
  const Case cases[] = {
      {Json::array(), "[]", "[]"},
      {Json::object(), "{}", "{}"},
      {Json::array({1}), "[\r\n  1\r\n]", "[1]"},
      {Json::object({{"a", Json::array()}}), "{\r\n  \"a\": []\r\n}", "{\"a\": []}"},
      {Json(7), "7", "7"},
      {Json("t"), "\"t\"", "\"t\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(write_json(c.in, Style::Indented), c.indented) << c.in.dump();
    EXPECT_EQ(write_json(c.in, Style::Compact), c.compact) << c.in.dump();
  }
}

TEST(JsonWriter, StringEscapes) {
  struct Case {
    std::string in, out;
  };
  // Expected texts are Python's json.dumps(s, ensure_ascii=False).
  const Case cases[] = {
      {"plain", "\"plain\""},
      {"a\"b", "\"a\\\"b\""},
      {"back\\slash", "\"back\\\\slash\""},
      {"\n\r\t\b\f", "\"\\n\\r\\t\\b\\f\""},
      {std::string("\0", 1), "\"\\u0000\""},
      {"\x01\x1f\x7f", "\"\\u0001\\u001f\x7f\""},
      {"\x1b[0m", "\"\\u001b[0m\""},
      {"ä🔒\u2028\u2029", "\"ä🔒\u2028\u2029\""},
      {"/", "\"/\""},
      {"", "\"\""},
  };
  for (const auto& c : cases) {
    JsonWriter w(Style::Compact);
    w.value(c.in);
    EXPECT_EQ(w.text(), c.out) << testing::PrintToString(c.in);
    // Keys are written the same way.
    JsonWriter k(Style::Compact);
    k.begin_object();
    k.member(c.in, 1);
    k.end_object();
    EXPECT_EQ(k.text(), "{" + c.out + ": 1}");
  }
}

// Text cut or read in bytes can end up broken; the file must still be one we can read back.
TEST(JsonWriter, MalformedUtf8BecomesReplacementCharacter) {
  struct Case {
    std::string in, out;
  };
  // One replacement character stands for each broken byte, not for each broken sequence: the two
  // bytes E2 82 give two, the encoded surrogate ED A0 80 gives three. The first literal is split
  // because "b" would otherwise be read as part of the hex escape.
  const Case cases[] = {
      {"a\xFF"
       "b",
       "\"a\uFFFDb\""},
      {"Gr\xC3", "\"Gr\uFFFD\""},                  // cut inside "ö"
      {"\xE2\x82", "\"\uFFFD\uFFFD\""},            // truncated three-byte sequence
      {"\xC0\x80", "\"\uFFFD\uFFFD\""},            // overlong NUL
      {"\xED\xA0\x80", "\"\uFFFD\uFFFD\uFFFD\""},  // surrogate
      {"\uFFFD ok ä", "\"\uFFFD ok ä\""},          // a real replacement character stays as it is
  };
  for (const auto& c : cases) {
    JsonWriter w(Style::Compact);
    w.begin_array();
    w.value(c.in);
    w.end_array();
    EXPECT_EQ(w.text(), "[" + c.out + "]") << testing::PrintToString(c.in);
    // The reader refuses invalid UTF-8, so a successful parse shows that the replacement left none
    // in the output.
    auto parsed = parse_json(w.text());
    ASSERT_TRUE(parsed.ok()) << parsed.error();
  }
}

TEST(JsonWriter, NumbersKeepTheirKind) {
  struct Case {
    Json in;
    const char* out;
  };
  // Whole-valued reals keep their ".0" and negative zero its sign. The last value lies above the
  // int64 range, so it must go through as unsigned.
  const Case cases[] = {
      {Json(40), "40"},
      {Json(40.0), "40.0"},
      {Json(-0.0), "-0.0"},
      {Json(1e-05), "1e-05"},
      {Json(1e16), "1e+16"},
      {Json(1234567890123456.0), "1234567890123456.0"},
      {Json(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
      {Json(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
  };
  for (const auto& c : cases) EXPECT_EQ(write_json(c.in, Style::Compact), c.out) << c.in.dump();
  JsonWriter w(Style::Compact);
  w.begin_array();
  // The same rule for the writer's own overloads: the kind comes from the argument's type, not
  // from its value.
  w.value(Num(40));
  w.value(Num(40.0));
  w.value(std::int64_t{40});
  w.value(40.0);
  w.end_array();
  EXPECT_EQ(w.text(), "[40, 40.0, 40, 40.0]");
}

TEST(ParseJson, RefusesAByteOrderMark) {
  // The mark is followed by a valid document, so nothing else can cause the refusal.
  auto r = parse_json("\xEF\xBB\xBF{}");
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().find("BOM"), std::string::npos) << r.error();
}

TEST(ParseJson, MalformedTextSaysWhere) {
  struct Case {
    const char* in;
    const char* where;
  };
  const Case cases[] = {
      {"", "Zeile 1, Spalte 1"},
      {"  ", "Zeile 1"},
      {"{\"a\": 1", "Zeile 1, Spalte 8"},  // truncated
      {"[1, 2", "Zeile 1, Spalte 6"},
      {"\"abc", "Zeile 1"},
      {"{\"a\" 1}", "Zeile 1, Spalte 6"},
      {"{\"a\": tru}", "Zeile 1"},
      {"[1,]", "Zeile 1, Spalte 4"},
      {"{\"a\": 1}}", "Zeile 1, Spalte 9"},
      {"[01]", "Zeile 1"},
      {"[NaN]", "Zeile 1"},
      {"[\"\\ud800\"]", "Zeile 1"},
      {"[\"\xFF\"]", "Zeile 1"},
      {"{\r\n  \"a\": 1,\r\n  \"b\": \r\n}", "Zeile 4, Spalte 1"},
      {"{\n  \"a\": 1,\n  \"b\": \n}", "Zeile 4, Spalte 1"},
      {"{\n  \"ä\": x}", "Zeile 2, Spalte 8: Unerwartetes Zeichen"},  // columns count code points
      {"[1e400]", "Spalte 2: Die Zahl ist zu groß"},
      {"[-1e400]", "Spalte 2: Die Zahl ist zu groß"},
      {"[18446744073709551616]", "Spalte 2: Die Zahl ist zu groß"},
      {"[-9223372036854775809]", "Spalte 2: Die Zahl ist zu groß"},
      {"[\"\\udc00\"]", "Spalte 3: Ein Text enthält eine einzelne UTF-16-Ersatzhälfte"},
      {"[\"\\q\"]", "Spalte 3: Ungültige Escape-Folge"},
      {"[\"a\tb\"]", "Spalte 4: Ein Text enthält ein Steuerzeichen"},
  };
  for (const auto& c : cases) {
    auto r = parse_json(c.in);
    ASSERT_FALSE(r.ok()) << testing::PrintToString(std::string(c.in));
    // Searched as a part of the message, so a case can give just the line, the position, or the
    // position with its reason.
    EXPECT_NE(r.error().find(c.where), std::string::npos) << r.error();
  }
}

// Deep nesting is refused early, at the bracket that goes past the limit, and the position is found
// without building a second document (the 50 MB case would take gigabytes that way).
TEST(ParseJson, RefusesDeepNestingWithItsPosition) {
  // Exactly JSON_MAX_DEPTH brackets must still be accepted; the first text in the loop below has
  // one more and must not be.
  const std::string ok = std::string(JSON_MAX_DEPTH, '[') + "1" + std::string(JSON_MAX_DEPTH, ']');
  EXPECT_TRUE(parse_json(ok).ok()) << parse_json(ok).error();
  // The two long texts are never closed. They must still be refused for their depth and not for
  // the missing brackets at their end.
  for (const std::string& deep :
       {std::string(JSON_MAX_DEPTH + 1, '[') + "1" + std::string(JSON_MAX_DEPTH + 1, ']'),
        std::string(3'000'000, '['), "{\"a\": " + std::string(2'000'000, '[')}) {
    auto r = parse_json(deep);
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().find("zu tief verschachtelt"), std::string::npos) << r.error();
    EXPECT_NE(r.error().find("Zeile 1, Spalte "), std::string::npos) << r.error();
  }
}

// Tiny reals read as zero, as the parser takes them; the scan must not call them faults.
TEST(ParseJson, ScanAgreesOnTextsTheParserAccepts) {
  // The edges of what is accepted: a real too small for a double, the largest uint64, the smallest
  // int64, a proper surrogate pair, and white space around a bare number.
  for (const char* in :
       {"[1e-400, -0, 0.0, 18446744073709551615, -9223372036854775808]",
        "{\"a\": \"\\ud83d\\ude00 \\/\\u00e4\", \"b\": [true, false, null, {}]}", "\r\n 7 \r\n"}) {
    ASSERT_TRUE(parse_json(in).ok()) << in << ": " << parse_json(in).error();
    EXPECT_FALSE(find_json_fault(in)) << in << ": " << find_json_fault(in)->what;
  }
}

TEST(ParseJson, AcceptsLfAndCrLf) {
  auto crlf = parse_json(kSampleIndented);
  auto lf = parse_json(crlf_to_lf(kSampleIndented));
  ASSERT_TRUE(crlf.ok()) << crlf.error();
  ASSERT_TRUE(lf.ok()) << lf.error();
  // Compared as values, so only the line ends may differ between the two texts.
  EXPECT_EQ(to_json(crlf->root()), to_json(lf->root()));
}

TEST(ToJson, KeepsKindAndMemberOrder) {
  auto r =
      parse_json(R"({"z": 1, "a": 1.0, "m": [1, 2.5, "x", true, null, {}, []], "b": 18446744073709551615})");
  ASSERT_TRUE(r.ok()) << r.error();
  const Json j = to_json(r->root());
  std::string keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys += it.key() + " ";
  // The order of the text, not the alphabet: a sorted map would give "a b m z".
  EXPECT_EQ(keys, "z a m b ");
  EXPECT_TRUE(j["z"].is_number_integer());
  EXPECT_TRUE(j["a"].is_number_float());
  EXPECT_TRUE(j["m"][0].is_number_integer());
  EXPECT_TRUE(j["m"][1].is_number_float());
  EXPECT_TRUE(j["m"][5].is_object());
  EXPECT_TRUE(j["m"][6].is_array());
  // The value is 2^64 - 1, which fits neither int64 nor, exactly, a double, so it must be held as
  // unsigned.
  EXPECT_EQ(j["b"].get<std::uint64_t>(), std::numeric_limits<std::uint64_t>::max());
  EXPECT_STREQ(json_kind_name(r->root()), "Objekt");
}

TEST(ParsedJson, ElementsSurviveAMove) {
  auto r = parse_json(R"({"a": [1, 2, 3]})");
  ASSERT_TRUE(r.ok());
  // root() is asked of the new owner. What it returns must still find its elements after the
  // document has changed hands.
  ParsedJson moved = std::move(r.value());
  EXPECT_EQ(write_json(to_json(moved.root()), Style::Compact), R"({"a": [1, 2, 3]})");
}

// A document we wrote reads back and writes out as the same bytes.
TEST(JsonRoundTrip, WrittenDocumentsReproduceTheirBytes) {
  JsonWriter c(Style::Compact);
  write_sample(c);
  // The third document adds what the sample lacks: non-ASCII keys, arrays nested in arrays, a
  // negative exponent, the smallest int64 and escapes inside a string.
  const std::string docs[] = {
      kSampleIndented,
      c.take(),
      "{\r\n  \"Räume\": {\r\n    \"Küche\": [\r\n      {},\r\n      [],\r\n      [\r\n        []\r\n      "
      "]\r\n"
      "    ]\r\n  },\r\n  \"x\": -1.5e-07,\r\n  \"y\": -9223372036854775808,\r\n  \"t\": "
      "\"a\\\"\\\\\\n\\u0001\"\r\n}",
  };
  for (const auto& doc : docs) {
    // The style is told from the text itself: just the indented one has line breaks, and a line
    // break inside a string would be escaped.
    const Style style = doc.find("\r\n") != std::string::npos ? Style::Indented : Style::Compact;
    auto r = parse_json(doc);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(write_json(to_json(r->root()), style), doc);
    // The same document with LF line ends is written back with CR LF.
    auto lf = parse_json(crlf_to_lf(doc));
    ASSERT_TRUE(lf.ok()) << lf.error();
    // The line ends of the input are not remembered; they come from the style alone.
    EXPECT_EQ(write_json(to_json(lf->root()), style), doc);
  }
}

}  // namespace
}  // namespace kolvera

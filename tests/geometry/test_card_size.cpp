// Card sizes: estimated from code-point counts, never from font metrics.
#include <gtest/gtest.h>

#include <string>

#include "geometry/card_size.h"

namespace kolvera {
namespace {

// Appends the whole string each time, so a multi-byte character stays intact and n counts
// characters when s holds one.
std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

PatchEntry row(std::string pf, std::string port, std::string ziel) {
  PatchEntry e;
  e.patchfeld = std::move(pf);
  e.port = std::move(port);
  e.ziel = std::move(ziel);
  return e;
}

// The "type" entry in rest.extra is what marks the row as a bridge. The long target would widen a
// card if the row were measured, so a missed skip shows up in the width.
PatchEntry legacy_bridge_row() {
  PatchEntry e = row("PF1", "12", "a very long target text that would widen the card");
  e.rest.extra["type"] = "bruecke";
  return e;
}

PatchBridge bridge(std::string label) {
  PatchBridge b;
  b.label = std::move(label);
  b.idx_b = 1;
  return b;
}

TEST(MeasureTextWidth, CountsCodePoints) {
  // The third argument raises the factor per character from 0.6 to 0.65 of the size. The call with
  // text alone gives 3 × 6 = 18, which means a default size of 10.
  EXPECT_DOUBLE_EQ(measure_text_width("abcdefghijk", 11, true), 11 * 11 * 0.65);
  EXPECT_DOUBLE_EQ(measure_text_width("abc"), 18.0);
  EXPECT_DOUBLE_EQ(measure_text_width("Brücke", 10), 36.0);  // ü is two bytes, one character
  EXPECT_DOUBLE_EQ(measure_text_width("😀😀", 10), 12.0);    // four bytes each
  // A joined emoji sequence is three code points (woman, joiner, laptop), not one.
  EXPECT_DOUBLE_EQ(measure_text_width("👩‍💻", 10), 18.0);
  EXPECT_DOUBLE_EQ(measure_text_width("", 10, true), 0.0);
}

struct WidthCase {
  const char* what;
  Node node;
  int width;
};

Node named(std::string name) {
  Node n;
  n.name = std::move(name);
  return n;
}

std::vector<WidthCase> width_cases() {
  std::vector<WidthCase> v;
  v.push_back({"name of 11", named(repeat("n", 11)), 220});
  // 30 × 7.15 = 214.5, plus 28 and a further 10, is 252.5 and is cut to 252. Eleven characters
  // come to about 116, so the minimum of 220 applies there.
  v.push_back({"name of 30", named(repeat("n", 30)), 252});
  v.push_back({"name of 30 emoji", named(repeat("😀", 30)), 252});
  v.push_back({"empty name", named(""), 220});
  {
    Node n = named(repeat("n", 20));
    n.icon_b64 = "iVBORw0KGgo=";
    // 20 × 7.15 = 143, plus 28 and 10, makes 181; the icon brings the remaining 56.
    v.push_back({"name of 20 with icon", n, 237});
  }
  {
    Node n = named(repeat("n", 6));
    n.ip = repeat("1", 15);
    v.push_back({"ip of 15", n, 220});
  }
  {
    Node n = named("nn");
    n.ip = repeat("1", 40);  // "IP:" + 40: 43 × 6 = 258 + 28 = 286
    v.push_back({"ip line is widest", n, 296});
  }
  {
    Node n = named("nn");
    n.haus = repeat("h", 35);  // 210 + 28
    n.raum = repeat("r", 30);
    v.push_back({"building line is widest", n, 248});
  }
  {
    Node n = named("nn");
    // The three texts have 32 characters, and the separators bring the row to 40. That is the
    // length of the target-only row below, hence the same 260.
    n.patch_entries.push_back(row("1", "abcd", repeat("z", 27)));
    v.push_back({"wide patch row", n, 260});
  }
  {
    Node n = named("nn");
    n.icon_b64 = "x";
    n.patch_entries.push_back(row("1", "abcd", repeat("z", 27)));
    v.push_back({"patch rows get no icon extra", n, 260});
  }
  {
    Node n = named("nn");
    n.patch_entries.push_back(row("", "", ""));
    v.push_back({"empty patch row", n, 220});
  }
  {
    Node n = named("nn");
    n.patch_entries.push_back(row("", "", repeat("z", 40)));  // 192 + 58
    v.push_back({"row with target only, no separators", n, 260});
  }
  {
    Node n = named("nn");
    n.patch_entries.push_back(legacy_bridge_row());
    v.push_back({"legacy bridge rows are skipped", n, 220});
  }
  {
    Node n = named("nn");
    n.patch_bridges.push_back(bridge("Brücke"));
    // The bridge margin of 51 comes on top of the finished base width, here the minimum of 220,
    // instead of competing with the text lines for the maximum.
    v.push_back({"bridge labelled Brücke", n, 271});
  }
  {
    Node n = named("nn");
    n.patch_bridges.push_back(PatchBridge{});  // a bridge read without a label shows "Brücke"
    v.push_back({"bridge without label member", n, 271});
  }
  {
    Node n = named("nn");
    n.patch_bridges.push_back(bridge(""));
    v.push_back({"bridge with empty label", n, 248});
  }
  {
    Node n = named("nn");
    n.patch_bridges.push_back(bridge("x"));
    // The longer label comes second, so taking just the first bridge would fail. Counting bytes
    // would fail as well, since é takes two: 220 + 86 = 306 holds for 15 characters.
    n.patch_bridges.push_back(bridge(repeat("é", 15)));
    v.push_back({"longest label counts, in code points", n, 306});
  }
  {
    Node n = named(repeat("n", 30));
    n.patch_bridges.push_back(bridge("Brücke"));
    v.push_back({"bridge margin adds to a wide base", n, 252 + 51});
  }
  return v;
}

TEST(CardWidth, Cases) {
  // All cases share one loop, so the streamed text is what tells which card failed.
  for (const auto& c : width_cases()) EXPECT_EQ(calc_node_width(c.node), c.width) << c.what;
}

TEST(BridgeMargin, LabelWidthPlusBrackets) {
  Node n;
  EXPECT_EQ(bridge_margin(n), 0);
  n.patch_bridges.push_back(bridge(""));
  // A bridge with an empty label still needs 28. Six characters add 23 and fifteen add 58, and the
  // margin follows the longest label instead of summing them.
  EXPECT_EQ(bridge_margin(n), 28);
  n.patch_bridges.push_back(bridge("Brücke"));
  EXPECT_EQ(bridge_margin(n), 51);
  n.patch_bridges.push_back(bridge(repeat("🔗", 15)));
  EXPECT_EQ(bridge_margin(n), 86);
}

struct HeightCase {
  const char* what;
  Node node;
  int height;
  // Passed on as the second argument of node_height. Rows that leave it out get true; false stands
  // for icon data that cannot be shown as an image.
  bool images = true;
};

std::vector<HeightCase> height_cases() {
  std::vector<HeightCase> v;
  v.push_back({"name only", named("Switch"), 60});
  {
    Node n = named("a");
    n.haus = "H";
    n.raum = "R";
    n.ip = "10.0.0.1";
    v.push_back({"building, room, ip", n, 120});
  }
  auto notes = [&](const char* what, std::string info, int h) {
    Node n = named("a");
    n.info = std::move(info);
    v.push_back({what, n, h});
  };
  // Notes add 26 for the first line and 14 for each of the next two: 86, 100, 114. Five lines also
  // give 114, so the height stops growing after three.
  notes("notes of five lines", "1\n2\n3\n4\n5", 114);
  notes("notes of one line", "one", 86);
  // A final line break ends its line without opening another, whereas the empty line between two
  // breaks in the next case does count.
  notes("one line and a line feed", "one\n", 86);
  notes("two lines with an empty one between", "a\n\nb", 114);
  notes("two lines", "a\r\nb", 100);
  notes("CR LF counts once, CR alone breaks", "a\r\nb\rc", 114);
  notes("vertical tab and form feed", "a\vb\fc", 114);
  notes("U+2028 line separator", "a\u2028b", 100);
  notes("U+0085 next line", "a\u0085b", 100);
  // The literal is split because b is a hex digit: written together, \x1cb would be read as one
  // escape.
  notes("file separator U+001C",
        "a\x1c"
        "b",
        100);
  notes("a single line feed is one line", "\n", 86);
  notes("tab and U+00A0 do not break", "a\tb\u00a0c", 86);
  {
    // Each push_back stores a copy of n, so later changes build the next case without touching the
    // earlier ones.
    Node n = named("a");
    n.icon_b64 = "x";
    v.push_back({"icon, name only", n, 74});
    v.push_back({"icon without images", n, 60, false});
    n.haus = "H";
    n.raum = "R";
    n.ip = "1";
    // With the icon shown the same three texts need 100, against 120 in the text layout. The icon
    // layout starts from 74, which is why an ip alone adds nothing below.
    v.push_back({"icon, building, room, ip", n, 100});
    v.push_back({"icon data, images missing, text layout", n, 120, false});
  }
  {
    Node n = named("a");
    n.icon_b64 = "x";
    n.ip = "1";
    v.push_back({"icon, ip only", n, 74});
    n.ip.clear();
    n.haus = "H";
    n.raum = "R";
    v.push_back({"icon, building and room", n, 81});
    n.info = "x\ny";
    // Two note lines add 42 beside an icon, but 40 in the text layout (100 - 60), so the two
    // layouts need separate expectations.
    v.push_back({"icon, building, room, two note lines", n, 81 + 42});
  }
  {
    Node n = named("a");
    for (int i = 0; i < 3; ++i) n.patch_entries.push_back(row("1", "2", "3"));
    v.push_back({"three patch rows", n, 110});
    n.kategorie = "Switch";
    v.push_back({"three patch rows and a category", n, 124});
    // Put between ordinary rows, the legacy row must be skipped without ending the count: three
    // rows remain and the height stays at 124.
    n.patch_entries.insert(n.patch_entries.begin() + 1, legacy_bridge_row());
    n.patch_bridges.push_back(bridge("Brücke"));
    v.push_back({"legacy rows and bridges add no height", n, 124});
  }
  {
    Node n = named("a");
    // The category's 14 is added only when there are rows to count. Legacy bridge rows do not
    // qualify, so both cases stay at 60.
    n.kategorie = "Switch";
    v.push_back({"category without rows", n, 60});
    n.patch_entries.push_back(legacy_bridge_row());
    v.push_back({"only legacy bridge rows", n, 60});
  }
  return v;
}

TEST(CardHeight, Cases) {
  for (const auto& c : height_cases()) EXPECT_EQ(node_height(c.node, c.images), c.height) << c.what;
}

TEST(WidthFromDict, TextLinesOnly) {
  // In width_cases this row alone gives 260 and this bridge adds 51. The record version measures
  // neither, so the short name leaves the minimum of 220.
  const Json wide_row = Json::parse(R"({"name": "nn", "patch_entries": [{"patchfeld": "1", "port": "abcd",
      "ziel": "zzzzzzzzzzzzzzzzzzzzzzzzzzz"}], "patch_bridges": [{"label": "Brücke", "idx_a": 0, "idx_b": 1}]})");
  EXPECT_EQ(calc_node_width_from_dict(wide_row), 220);

  const Json icon = Json::parse(R"({"name": "nnnnnnnnnnnnnnnnnnnn", "icon_b64": "x"})");
  EXPECT_EQ(calc_node_width_from_dict(icon), 237);
  EXPECT_EQ(calc_node_width_from_dict(Json::parse(R"({"ip": "1111111111111111111111111111111111111111"})")),
            296);
  EXPECT_EQ(calc_node_width_from_dict(Json::object()), 220);
  // Values that are not texts count as empty instead of failing the paste.
  EXPECT_EQ(calc_node_width_from_dict(Json::parse(R"({"name": null, "haus": 12345, "icon_b64": [1]})")), 220);
}

TEST(WidthFromDict, ParsedRecordMatchesInMemoryValue) {
  const char* text = R"({"name": "Kamera Eingang Nord 😀😀😀", "haus": "Haus Süd", "raum": "Technikraum 0.24",
                        "ip": "10.19.0.1", "icon_b64": "abc"})";
  auto parsed = parse_json(text);
  ASSERT_TRUE(parsed);
  Node n;
  n.name = "Kamera Eingang Nord 😀😀😀";
  n.haus = "Haus Süd";
  n.raum = "Technikraum 0.24";
  n.ip = "10.19.0.1";
  n.icon_b64 = "abc";
  EXPECT_EQ(calc_node_width_from_dict(parsed->root()), calc_node_width(n));
  EXPECT_EQ(calc_node_width_from_dict(Json::parse(text)), calc_node_width(n));
  // Guards the comparisons above: at 220 both functions could agree merely by hitting the minimum.
  // The name has 23 code points, and with the icon it gives 164.45 + 28 + 56 + 10, cut to 258.
  EXPECT_GT(calc_node_width(n), 220);
}

}  // namespace
}  // namespace kolvera

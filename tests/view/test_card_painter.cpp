// The device card: items and their order in both layouts, dimming, the patch section and its bridges.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <variant>

#include "geometry/card_size.h"
#include "model/document.h"

#include "view_fixture.h"

namespace kolvera {
namespace {

using test::ViewFixture;

// Without an icon the texts are centred on the card at 220 / 2 = 110 and wrap at 220 - 12 = 208.
// The card has grown from 60 to 102 to hold the extra lines. The status dot comes after the texts.
TEST(CardPainter, TextLayoutItemsInOrder) {
  ViewFixture f;
  // Edits through this reference reach the painter because it reads the same node from f.doc. No
  // further node is added while the reference is in use.
  Node& n = f.doc.add_node(0, 0);
  n.haus = "Haus A";
  n.ip = "10.0.0.1";
  const std::vector<std::string> want = {
      "rrect 0,0 220,102 fill=#1e3a5f outline=#4fa3f7 w=2 r=8",
      "text 110,18 center font=11 bold fill=#e2e8f0 wrap=208 \"Gerät 1\"",
      "text 110,40 center font=10 fill=#6b7280 wrap=208 \"Haus A\"",
      "text 110,60.5 center font=10 fill=#7dd3fc wrap=208 \"IP:10.0.0.1\"",
      "oval 206,2 218,14 fill=#22c55e outline=none tag=status",
  };
  EXPECT_EQ(f.card(n.id), want);
}

// The card starts at x = 300, so a coordinate that forgets the card's position shows up. The icon
// covers 308 to 356, the divider follows at 361 and the texts start at 367, wrapping at 148 so
// that they end 5 before the right edge at 520.
TEST(CardPainter, IconLayoutItemsInOrder) {
  ViewFixture f;
  Node& n = f.doc.add_node(300, 0, "Cam");
  n.icon_b64 = test::png_b64();
  n.haus = "H";
  n.ip = "1.2.3.4";
  n.kategorie = "Switch";
  // The lock belongs to the view state, not to the node, and puts its sign just left of the status
  // dot: 506 - 2 = 504.
  f.st.locked_nodes.insert(n.id);
  const std::vector<std::string> want = {
      "rrect 300,0 520,87 fill=#1e3a5f outline=#4fa3f7 w=2 r=8",
      "image 308,8 nw 48x48 icon 1",
      "line 361,6 361,69 fill=#2d4a6a w=1",
      "text 367,19.5 w font=11 bold fill=#e2e8f0 wrap=148 \"Cam\"",
      "text 367,39.5 w font=10 fill=#6b7280 wrap=148 \"H\"",
      "text 367,58.5 w font=10 fill=#7dd3fc wrap=148 \"IP:1.2.3.4\"",
      "oval 506,2 518,14 fill=#22c55e outline=none tag=status",
      "text 504,16 ne font=8 fill=#000000 \"🔒\"",
      "rect 304,75 331.8,84.6 fill=#374151 outline=none tag=kat",
      "text 317.9,79.8 center font=6 fill=#94a3b8 \"Switch\"",
  };
  EXPECT_EQ(f.card(n.id), want);
}

TEST(CardPainter, NotesShowTheirFirstThreeLinesBelowASeparator) {
  ViewFixture f;
  Node& n = f.doc.add_node(0, 0, "N");
  // Mixed line ends: the "\r" before the second break must not stay in the text. Lines d and e are
  // cut off without a mark.
  n.info = "a\nb\r\nc\nd\ne\n";
  const auto items = f.card(n.id);
  // Only info: the 5-pixel gap after the name, then 6 before the separator.
  EXPECT_EQ(ViewFixture::starting(items, "line"),
            std::vector<std::string>{"line 8,39 212,39 fill=#1e3352 w=1"});
  EXPECT_EQ(
      ViewFixture::starting(items, "text 110,49.5"),
      std::vector<std::string>{"text 110,49.5 center font=7 italic fill=#6ee7b7 wrap=206 \"a\\nb\\nc\""});
}

// A name wider than its card breaks into lines; they start where a one-line name sits, below the card's
// top border, and what follows the name goes below its last line. Names of 250 characters, of wide and
// of ordinary letters (which break where the fonts keep their smallest sizes), in both layouts.
TEST(CardPainter, LongNamesStartBelowTheTopBorder) {
  // The phrase has 31 characters, so the loop stops after nine rounds at 279 and the cut to 250
  // falls inside the last one.
  std::string words;
  while (words.size() < 250) words += "Kernswitch Hauptverteiler Nord ";
  words.resize(250);
  const struct {
    std::string name;
    bool icon;
    double z;
  } cases[] = {{std::string(250, 'W'), false, 1.0},
               {std::string(250, 'W'), true, 1.0},
               {words, false, 0.5},
               {words, true, 0.5},
               {std::string(250, 'M'), false, 2.0}};
  // The line count starts at 0 and stays there when no text item carries the full name. The check
  // for one line in the loop below then fails instead of comparing empty boxes.
  struct Seen {
    PixelBox name, haus;
    std::size_t lines = 0;
  };
  // Builds a new document and view per call, so the two cards that are compared share nothing. It
  // reads the items in f.out rather than the strings from f.card(), because boxes and line counts
  // are needed.
  const auto paint = [](const std::string& name, bool icon, double z) {
    ViewFixture f;
    Node& n = f.doc.add_node(0, 0, name);
    n.haus = "Haus A";
    if (icon) n.icon_b64 = test::png_b64();
    f.st.view.zoom = z;
    f.card(n.id);
    Seen seen;
    for (std::size_t i = 0; i < f.out.size(); ++i) {
      const auto* t = std::get_if<TextItem>(&f.out.item_at(i));
      // Items of other kinds and texts without a layout are passed over; the line count below
      // dereferences the layout.
      if (!t || !t->layout) continue;
      if (t->text == name) seen.name = *text_box(*t), seen.lines = t->layout->line_count();
      if (t->text == "Haus A") seen.haus = *text_box(*t);
    }
    return seen;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.substr(0, 12) + (c.icon ? " icon " : " text ") + std::to_string(c.z));
    // The short name, painted with the same layout and zoom, supplies the reference positions. No
    // pixel values that depend on the font have to be written down.
    const Seen one = paint("Gerät", c.icon, c.z), many = paint(c.name, c.icon, c.z);
    ASSERT_EQ(one.lines, 1u);
    ASSERT_GT(many.lines, 1u);  // the case shows a name that breaks
    // The border is 2 pixels wide, centred on the card's top edge at 0.
    EXPECT_GT(many.name.y1, 1);
    EXPECT_DOUBLE_EQ(many.name.y1, one.name.y1);
    // The building line keeps its distance from the name's last line.
    EXPECT_DOUBLE_EQ(many.haus.y1 - many.name.y2, one.haus.y1 - one.name.y2);
  }
}

// At zoom 0.5 the name would be 11 × 0.5 = 5.5 and the badge 3, so the minimums 7 and 5 apply. The
// other three sizes are at their minimum there too, which is why 0.15 gives the same row. At zoom
// 3 they are plain multiples.
TEST(CardPainter, FontsFollowTheZoomDownToTheirMinimums) {
  struct Case {
    double z;
    CardFonts want;
  } cases[] = {
      {1.0, {11, 10, 7, 8, 6}}, {0.15, {7, 6, 5, 6, 5}}, {0.5, {7, 6, 5, 6, 5}}, {3.0, {33, 30, 21, 24, 18}}};
  for (const auto& c : cases) {
    const CardFonts f = CardFonts::at(c.z);
    // The two tuples are compared in one step; a sixth font size would have to be added to both
    // ties to be checked.
    EXPECT_EQ(std::tie(f.name, f.sub, f.small, f.lock, f.badge),
              std::tie(c.want.name, c.want.sub, c.want.small, c.want.lock, c.want.badge))
        << "zoom " << c.z;
  }
}

// The icon would shrink to 48 × 0.15 = 7.2 but stops at 8, while its position still scales: 8 ×
// 0.15 = 1.2. The dot stops at radius 5, and its gap to the card's edge scales on: the card is 33
// wide, and 33 - 2 × 0.15 = 32.7 is the dot's right side.
TEST(CardPainter, SmallestZoomKeepsIconAndDotSizes) {
  ViewFixture f;
  Node& n = f.doc.add_node(0, 0, "X");
  n.icon_b64 = test::png_b64();
  f.st.view.zoom = 0.15;
  const auto items = f.card(n.id);
  EXPECT_EQ(ViewFixture::starting(items, "image"), std::vector<std::string>{"image 1.2,1.2 nw 8x8 icon 1"});
  // Corner radius 1.2, dot radius 5.
  EXPECT_NE(items[0].find(" r=1.2"), std::string::npos) << items[0];
  EXPECT_EQ(ViewFixture::starting(items, "oval"),
            std::vector<std::string>{"oval 22.7,0.3 32.7,10.3 fill=#22c55e outline=none tag=status"});
}

TEST(CardPainter, IconLayoutWithOnlyANameAndANote) {
  ViewFixture f;
  Node& n = f.doc.add_node(0, 0, "N");
  n.icon_b64 = test::png_b64();
  n.info = "x";
  // The icon block runs from 8 to 56, so a lone name is centred at 32. A building or IP line would
  // add a second text at x = 67 and fail the comparison.
  const auto items = f.card(n.id);
  // The name alone sits in the middle of the 48-pixel icon block; the note follows the block directly,
  // without the gap of the text layout.
  EXPECT_EQ(ViewFixture::starting(items, "text 67,"),
            std::vector<std::string>{"text 67,32 w font=11 bold fill=#e2e8f0 wrap=148 \"N\""});
  EXPECT_EQ(
      ViewFixture::starting(items, "line"),
      (std::vector<std::string>{"line 61,6 61,56 fill=#2d4a6a w=1", "line 8,60 212,60 fill=#1e3352 w=1"}));
  EXPECT_EQ(ViewFixture::starting(items, "text 110,"),
            std::vector<std::string>{"text 110,70.5 center font=7 italic fill=#6ee7b7 wrap=206 \"x\""});
}

// The dot's radius is 6 × zoom but at least 5, and its gap to the top and right edges is 2 × zoom.
// At zoom 3 the card is 660 wide: the gap of 6 puts the right side at 654 and radius 18 puts the
// left side at 618. At 0.5 the gap is 1 and the radius would be 3, so 5 is used.
TEST(CardPainter, CornerAndStatusDotFollowTheZoom) {
  struct Case {
    double z;
    const char* radius;
    const char* dot;
  } cases[] = {{1.0, " r=8", "oval 206,2 218,14 "},
               {3.0, " r=24", "oval 618,6 654,42 "},
               {0.5, " r=4", "oval 99,1 109,11 "}};  // the dot keeps its radius of 5
  for (const auto& c : cases) {
    ViewFixture f;
    const auto id = f.doc.add_node(0, 0, "X").id;
    f.st.view.zoom = c.z;
    const auto items = f.card(id);
    EXPECT_NE(items[0].find(c.radius), std::string::npos) << c.z << ": " << items[0];
    // The patterns end in a blank, so the last coordinate has to match in full; without it "14"
    // would also accept "14.5".
    EXPECT_EQ(ViewFixture::starting(items, c.dot).size(), 1u) << c.z;
  }
}

// Dimming decides the colours and selection the width. A card that is both keeps the dimmed
// outline instead of the selection yellow, but is still drawn 3 wide.
TEST(CardPainter, DimmingAndSelection) {
  struct Case {
    bool selected, dimmed;
    const char* body;
  } cases[] = {
      {false, false, "rrect 0,0 220,60 fill=#1e3a5f outline=#4fa3f7 w=2 r=8"},
      {true, false, "rrect 0,0 220,60 fill=#1e3a5f outline=#facc15 w=3 r=8"},
      {false, true, "rrect 0,0 220,60 fill=#182030 outline=#2a3a4a w=2 r=8"},
      {true, true, "rrect 0,0 220,60 fill=#182030 outline=#2a3a4a w=3 r=8"},
  };
  for (const auto& c : cases) {
    ViewFixture f;
    const auto id = f.doc.add_node(0, 0).id;
    if (c.selected) f.st.selected_node = id;
    EXPECT_EQ(f.card(id, c.dimmed)[0], c.body) << c.selected << c.dimmed;
  }
}

TEST(CardPainter, OwnColoursAndTheLightTheme) {
  ViewFixture f;
  Node& n = f.doc.add_node(0, 0);
  n.border_color = "#e94560";
  n.bg_color = "nonsense";  // unreadable: the theme's fill
  EXPECT_EQ(f.card(n.id)[0], "rrect 0,0 220,60 fill=#1e3a5f outline=#e94560 w=2 r=8");
  f.st.theme = LIGHT_THEME;
  // An empty colour means that the node has none of its own, so the outline comes from the theme
  // again.
  n.border_color.clear();
  const auto items = f.card(n.id);
  EXPECT_EQ(items[0], "rrect 0,0 220,60 fill=#eff6ff outline=#2563eb w=2 r=8");
  // The second item is the name, which shows that the text colour changes with the theme as well
  // as the body.
  EXPECT_NE(items[1].find("fill=#1e293b"), std::string::npos) << items[1];
}

// An empty or unknown status, such as "ok", is shown in the colour of "aktiv" rather than left
// out.
TEST(CardPainter, StatusColours) {
  struct Case {
    const char* status;
    const char* fill;
  } cases[] = {{"aktiv", "#22c55e"},
               {"inaktiv", "#ef4444"},
               {"geplant", "#f59e0b"},
               {"", "#22c55e"},
               {"ok", "#22c55e"}};
  for (const auto& c : cases) {
    ViewFixture f;
    Node& n = f.doc.add_node(0, 0);
    n.status = c.status;
    const auto dot = ViewFixture::starting(f.card(n.id), "oval");
    ASSERT_EQ(dot.size(), 1u);
    EXPECT_NE(dot[0].find(std::string("fill=") + c.fill), std::string::npos) << c.status << ": " << dot[0];
  }
}

TEST(CardPainter, UnreadableIconGivesTheTextLayout) {
  ViewFixture f;
  Node& n = f.doc.add_node(0, 0);
  n.icon_b64 = "not a picture";
  const auto items = f.card(n.id);
  EXPECT_TRUE(ViewFixture::starting(items, "image").empty());
  // Comparing up to "cente" tells the layouts apart: here the name is centred at 110, while the
  // icon layout starts it at 67 with the anchor "w".
  EXPECT_EQ(items[1].substr(0, 17), "text 110,18 cente");
}

// The counter adds up over the life of the fixture. It stays at 1 for a repeated frame, goes to 2
// when the zoom asks for another size and to 3 when the icon's data changes. Nothing here clears
// the cache, so it has to notice both changes by itself.
TEST(CardPainter, IconIsStretchedToASquareAndDecodedOnce) {
  ViewFixture f;
  Node& n = f.doc.add_node(0, 0);
  n.icon_b64 = test::png_b64(60, 30);
  EXPECT_EQ(ViewFixture::starting(f.card(n.id), "image"),
            std::vector<std::string>{"image 8,8 nw 48x48 icon 1"});
  f.card(n.id);
  EXPECT_EQ(f.caches.icons.decodes(), 1u);  // a second frame reuses the image
  f.st.view.zoom = 2;
  EXPECT_EQ(ViewFixture::starting(f.card(n.id), "image"),
            std::vector<std::string>{"image 16,16 nw 96x96 icon 1"});
  EXPECT_EQ(f.caches.icons.decodes(), 2u);
  f.doc.nodes.find(n.id)->icon_b64 = test::png_b64(20, 20);  // changed data is decoded afresh
  f.card(n.id);
  EXPECT_EQ(f.caches.icons.decodes(), 3u);
}

// ---------------------------------------------------------------- patch section

PatchEntry row(std::string pf, std::string port, std::string richtung, std::string ziel) {
  // The last member, rest, stays empty. Tests that need a stored key order or a foreign key such
  // as "type" fill it in afterwards.
  return PatchEntry{std::move(pf), std::move(port), std::move(richtung), std::move(ziel), {}};
}

// Parts that are empty are skipped together with their separator, and "PF" is put before whatever
// the panel field holds, so "A" reads "PFA". The direction does not appear in the text; it has its
// own badge.
TEST(PatchSection, RowTexts) {
  struct Case {
    PatchEntry e;
    const char* want;
  } cases[] = {{row("3", "12", "ankommend", ""), "PF3 / 12"},
               {row("", "12", "ankommend", ""), "12"},
               {row("", "", "ankommend", "Dose 4"), "Dose 4"},
               {row("", "", "", ""), ""},
               {row("A", "1", "", "Z"), "PFA / 1 / Z"}};
  for (const auto& c : cases) EXPECT_EQ(patch_row_text(c.e), c.want);
}

// Only the exact word "ankommend" gives AN. Other spellings, other words and an empty direction
// give AB, except when the entry was stored without the key at all, which counts as arriving.
TEST(PatchSection, DirectionBadges) {
  PatchEntry missing = row("", "1", "", "");
  // The direction is empty here and in the fifth case alike. What tells them apart is this key
  // order, which has no "richtung" in it, so the painter must look at rest and not just at the
  // field.
  missing.rest.order = {"patchfeld", "port", "ziel"};  // stored without a direction
  struct Case {
    PatchEntry e;
    const char* text;
    const char* fill;
  } cases[] = {
      {row("", "1", "ankommend", ""), "\"AN\"", "#52b788"},
      {missing, "\"AN\"", "#52b788"},
      {row("", "1", "abgehend", ""), "\"AB\"", "#f4a261"},
      {row("", "1", "incoming", ""), "\"AB\"", "#f4a261"},
      {row("", "1", "", ""), "\"AB\"", "#f4a261"},
      {row("", "1", "Ankommend", ""), "\"AB\"", "#f4a261"},
  };
  for (const auto& c : cases) {
    ViewFixture f;
    Node& n = f.doc.add_node(0, 0, "P");
    n.patch_entries = {c.e};
    const auto items = f.card(n.id);
    // Separator, then the badge rectangle and its text.
    const auto badge = ViewFixture::starting(items, "rect 6,");
    ASSERT_EQ(badge.size(), 1u) << c.e.richtung;
    EXPECT_NE(badge[0].find(std::string("fill=") + c.fill), std::string::npos) << c.e.richtung << badge[0];
    const auto text = ViewFixture::starting(items, "text 15,");
    ASSERT_EQ(text.size(), 1u);
    EXPECT_NE(text[0].find(std::string("font=7 bold fill=#111827 ") + c.text), std::string::npos) << text[0];
  }
}

// The bridge widens the card by a margin of 51, from 220 to 271. The spine stands 4 inside the
// right edge at 267, the stubs are int(51 × 0.35) = 17 long and start at 250, and the label ends 2
// before them at 248, halfway between the rows at 48. Row texts end at 28 + 186 = 214, as on a
// card without the margin. The left marks at 2 to 4 show the rows that a bridge joins.
TEST(PatchSection, RowsAndBridgeAtZoomOne) {
  ViewFixture f;
  Node& n = f.doc.add_node(0, 0, "P");
  n.patch_entries = {row("1", "1", "ankommend", "A"), row("1", "2", "abgehend", "B")};
  // The two numbers are positions in patch_entries, counted from 0.
  n.patch_bridges = {PatchBridge{"Brücke", 0, 1, {}}};
  const std::vector<std::string> want = {
      "rrect 0,0 271,94 fill=#1e3a5f outline=#4fa3f7 w=2 r=8",
      "text 135.5,18 center font=11 bold fill=#e2e8f0 wrap=259 \"P\"",
      "oval 257,2 269,14 fill=#22c55e outline=none tag=status",
      "line 8,31 263,31 fill=#2d4a6a w=1",
      "rect 2,36.83 4,46.17 fill=#f4a261 outline=none",
      "rect 6,36.83 24,46.17 fill=#52b788 outline=none",
      "text 15,41.5 center font=7 bold fill=#111827 \"AN\"",
      "text 28,41.5 w font=7 fill=#c0d0e8 wrap=186 \"PF1 / 1 / A\"",
      "rect 2,49.83 4,59.17 fill=#f4a261 outline=none",
      "rect 6,49.83 24,59.17 fill=#f4a261 outline=none",
      "text 15,54.5 center font=7 bold fill=#111827 \"AB\"",
      "text 28,54.5 w font=7 fill=#c0d0e8 wrap=186 \"PF1 / 2 / B\"",
      "line 267,41.5 267,54.5 fill=#f4a261 w=2",
      "line 250,41.5 267,41.5 fill=#f4a261 w=1",
      "line 250,54.5 267,54.5 fill=#f4a261 w=1",
      "text 248,48 e font=5 bold fill=#f4a261 \"Brücke\"",
  };
  EXPECT_EQ(f.card(n.id), want);
}

// A row of type "bruecke" is not drawn but still counts in the indexes. Bridge 0–2 therefore means
// the third entry, which is drawn at the second place, 54.5 instead of 67.5. Numbering just the
// visible rows would break stored bridges.
TEST(PatchSection, LegacyBridgeRowsKeepTheirIndex) {
  ViewFixture f;
  Node& n = f.doc.add_node(0, 0, "P");
  PatchEntry legacy = row("", "", "", "");
  legacy.rest.extra["type"] = "bruecke";
  n.patch_entries = {row("1", "1", "ankommend", ""), legacy, row("1", "3", "ankommend", "")};
  n.patch_bridges = {PatchBridge{"ok", 0, 2, {}}, PatchBridge{"gone", 1, 2, {}},
                     PatchBridge{"out", 0, 9, {}}};
  const auto items = f.card(n.id);
  // Two rows at consecutive places, joined by the one bridge whose rows exist.
  EXPECT_EQ(ViewFixture::starting(items, "text 28,").size(), 2u);
  EXPECT_EQ(ViewFixture::starting(items, "text 28,41.5").size(), 1u);
  EXPECT_EQ(ViewFixture::starting(items, "text 28,54.5").size(), 1u);
  const auto labels = ViewFixture::starting(items, "text 2");
  // The separator, one spine and two stubs make four lines; a bracket for one of the other two
  // bridges would add three more.
  EXPECT_EQ(ViewFixture::kinds(ViewFixture::starting(items, "line")), "line line line line");
  bool ok = false;
  // Searching with the quotation marks matches an item's text and not a part of some other word.
  for (const auto& s : items) {
    EXPECT_EQ(s.find("\"gone\""), std::string::npos);
    EXPECT_EQ(s.find("\"out\""), std::string::npos);
    ok = ok || s.find("\"ok\"") != std::string::npos;
  }
  EXPECT_TRUE(ok);
}

// Bridges are read as they are: entries that cannot be a bracket open, stay out of the drawing and the
// card width, and are written back byte for byte.
TEST(PatchSection, UnusableBridgesOpenAreSkippedAndSavedAsStored) {
  // Ten entries, of which the first and the last are usable: a number as label is accepted and
  // shown as 3, and the unknown key "farbe" does no harm. Text or fractions as index, a missing
  // index, a list as label and values that are no object are not usable. 9007199254740993 is 2^53
  // + 1, which a double cannot hold, so reading it as one would change the saved digits.
  const std::string bridges =
      R"([{"label": "ok", "idx_a": 0, "idx_b": 1}, {"idx_a": 0}, {"label": "txt", "idx_a": "0", "idx_b": 1}, )"
      R"({"idx_b": 1, "idx_a": 0.5}, 5, null, ["a", 1], {"label": ["x"], "idx_a": 0, "idx_b": 1}, )"
      R"({"idx_a": 9007199254740993, "idx_b": 1}, {"idx_a": 1, "idx_b": 0, "label": 3, "farbe": "rot"}])";
  Document plain;
  Node& p = plain.add_node(0, 0, "P");
  p.patch_entries = {row("1", "1", "ankommend", ""), row("1", "2", "abgehend", "")};
  // The list is put into the saved text because these entries cannot be built as plain PatchBridge
  // values. Should the writer format the empty list differently, find() returns npos and replace()
  // throws, so the test cannot pass by accident.
  std::string text = project_data(plain, JsonWriter::Style::Compact);
  const std::string empty = R"("patch_bridges": [])";
  text.replace(text.find(empty), empty.size(), "\"patch_bridges\": " + bridges);

  auto loaded = load_data_text(text);
  ASSERT_TRUE(loaded) << loaded.error();
  // Has to be written before the document is moved into the fixture below.
  const std::string saved = project_data(*loaded, JsonWriter::Style::Compact);
  // The comma at the end pins the end of the list, so an entry added behind the stored ones would
  // be noticed.
  EXPECT_NE(saved.find("\"patch_bridges\": " + bridges + ","), std::string::npos) << saved;

  ViewFixture f;
  f.doc = std::move(*loaded);
  const Node& n = f.doc.nodes.at_index(0);
  ASSERT_EQ(n.patch_bridges.size(), 10u);
  EXPECT_EQ(std::count_if(n.patch_bridges.begin(), n.patch_bridges.end(),
                          [](const PatchBridge& b) { return b.usable(); }),
            2);
  // A copy of the node without the unusable entries must need the same margin. Labels of bridges
  // that are not drawn may not widen the card.
  Node only_usable = n;
  std::erase_if(only_usable.patch_bridges, [](const PatchBridge& b) { return !b.usable(); });
  EXPECT_EQ(bridge_margin(n), bridge_margin(only_usable));
  std::string labels;
  // Collects the labels in drawing order. "txt" and "Brücke" are looked for as well, so a bracket
  // wrongly drawn under one of them changes the result.
  for (const auto& s : f.card(n.id))
    for (const char* l : {"\"ok\"", "\"3\"", "\"txt\"", "\"Brücke\""})
      if (s.find(l) != std::string::npos) labels += l;
  EXPECT_EQ(labels, "\"ok\"\"3\"");
}

// The separator depends on the list having entries, not on visible rows. The bridge points from
// the hidden row to itself and gives neither bracket nor mark.
TEST(PatchSection, OnlyLegacyRowsLeaveTheSeparator) {
  ViewFixture f;
  Node& n = f.doc.add_node(0, 0, "P");
  PatchEntry legacy = row("", "", "", "");
  legacy.rest.extra["type"] = "bruecke";
  n.patch_entries = {legacy};
  n.patch_bridges = {PatchBridge{"Brücke", 0, 0, {}}};
  const auto items = f.card(n.id);
  EXPECT_EQ(ViewFixture::kinds(items), "rrect text oval line");
  EXPECT_EQ(items.back(), "line 8,31 " + dump_num(f.geo.card(n.id)->w - 8) + ",31 fill=#2d4a6a w=1");
}

// Overlapping brackets are not moved apart: they use the same x and are drawn in the order of
// patch_bridges. A spans rows 0 to 3 and B rows 1 to 2, so both labels land at 61, since (41.5 +
// 80.5) / 2 and (54.5 + 67.5) / 2 are equal.
TEST(PatchSection, BracketsShareOneSpine) {
  ViewFixture f;
  Node& n = f.doc.add_node(0, 0, "P");
  n.patch_entries = {row("1", "1", "ankommend", ""), row("1", "2", "ankommend", ""),
                     row("1", "3", "ankommend", ""), row("1", "4", "ankommend", "")};
  n.patch_bridges = {PatchBridge{"A", 0, 3, {}}, PatchBridge{"B", 1, 2, {}}, PatchBridge{"C", 2, 2, {}}};
  const auto items = f.card(n.id);
  const int w = f.geo.card(n.id)->w;
  // The stub is 0.35 of the margin, cut to a whole number and at least 8. It is worked out here
  // because the margin is taken from bridge_margin(), not written as a number.
  const int stub = std::max(8, static_cast<int>(bridge_margin(n) * 0.35));
  const std::string x = dump_num(w - 4), sx = dump_num(w - 4 - stub), lx = dump_num(w - 6 - stub);
  // Rows at 41.5, 54.5, 67.5 and 80.5; each bracket's label at its own middle.
  const std::vector<std::string> want = {
      "line " + x + ",41.5 " + x + ",80.5 fill=#f4a261 w=2",
      "line " + sx + ",41.5 " + x + ",41.5 fill=#f4a261 w=1",
      "line " + sx + ",80.5 " + x + ",80.5 fill=#f4a261 w=1",
      "text " + lx + ",61 e font=5 bold fill=#f4a261 \"A\"",
      "line " + x + ",54.5 " + x + ",67.5 fill=#f4a261 w=2",
      "line " + sx + ",54.5 " + x + ",54.5 fill=#f4a261 w=1",
      "line " + sx + ",67.5 " + x + ",67.5 fill=#f4a261 w=1",
      "text " + lx + ",61 e font=5 bold fill=#f4a261 \"B\"",
      "line " + x + ",67.5 " + x + ",67.5 fill=#f4a261 w=2",  // one row: a spine of no length
      "line " + sx + ",67.5 " + x + ",67.5 fill=#f4a261 w=1",
      "line " + sx + ",67.5 " + x + ",67.5 fill=#f4a261 w=1",
      "text " + lx + ",67.5 e font=5 bold fill=#f4a261 \"C\"",
  };
  // Without this check a shorter list would make the iterator below point before its beginning.
  // The comparison covers the end of the list, where the brackets are drawn after the rows.
  ASSERT_GE(items.size(), want.size());
  EXPECT_EQ(std::vector<std::string>(items.end() - static_cast<std::ptrdiff_t>(want.size()), items.end()),
            want);
  // Every row is marked, also the one that two brackets share.
  EXPECT_EQ(ViewFixture::starting(items, "rect 2,").size(), 4u);
}

// With an empty entry list even the separator is missing, unlike the card whose rows are all
// hidden.
TEST(PatchSection, BridgesWithoutRowsDrawNothing) {
  ViewFixture f;
  Node& n = f.doc.add_node(0, 0, "P");
  n.patch_bridges = {PatchBridge{"Brücke", 0, 1, {}}};
  EXPECT_EQ(ViewFixture::kinds(f.card(n.id)), "rrect text oval");
}

// Doubling the zoom does not double each value: the stub width goes from 1 to 3 and the label font
// from 5 to 11. The expected sizes are therefore listed per zoom. At 0.15 the spine's inset stops
// at 3 and its width at 2.
TEST(PatchSection, BridgeSizesFollowTheZoom) {
  struct Case {
    double z;
    int spine_in, spine_w, stub_w;
    const char* label_font;
  } cases[] = {{1.0, 4, 2, 1, "font=5"}, {2.0, 8, 4, 3, "font=11"}, {0.15, 3, 2, 1, "font=5"}};
  for (const auto& c : cases) {
    ViewFixture f;
    Node& n = f.doc.add_node(0, 0, "P");
    n.patch_entries = {row("1", "1", "ankommend", ""), row("1", "2", "ankommend", "")};
    n.patch_bridges = {PatchBridge{"Brücke", 0, 1, {}}};
    f.st.view.zoom = c.z;
    const auto items = f.card(n.id);
    const auto spine_x = dump_num(271 * c.z - c.spine_in);
    // The spine starts and ends at this x, while the stubs start further left and merely end here,
    // so one line matches. At zoom 2 it is 271 × 2 - 8 = 534.
    const auto spine = ViewFixture::starting(items, "line " + spine_x + ",");
    ASSERT_EQ(spine.size(), 1u) << c.z;
    EXPECT_NE(spine[0].find(" w=" + std::to_string(c.spine_w)), std::string::npos) << spine[0];
    // Stubs: int(51 × z × 0.35) long, at least 8.
    const int stub = std::max(8, static_cast<int>(51 * c.z * 0.35));
    const auto stubs = ViewFixture::starting(items, "line " + dump_num(271 * c.z - c.spine_in - stub) + ",");
    ASSERT_EQ(stubs.size(), 2u) << c.z;
    EXPECT_NE(stubs[0].find(" w=" + std::to_string(c.stub_w)), std::string::npos) << stubs[0];
    // The label is the last item of a bracket and, with a single bridge, of the whole card.
    EXPECT_NE(items.back().find(c.label_font), std::string::npos) << items.back();
  }
}

}  // namespace
}  // namespace kolvera

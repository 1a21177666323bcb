// The automatic places of cable ends on their cards.
#include <gtest/gtest.h>

#include "common/numbers.h"
#include "geometry/port_cache.h"

namespace kolvera {
namespace {

// A device whose card is 220 × 60 (its default name is short) with its top-left corner at (x, y).
std::int64_t card(Document& doc, Num x, Num y) {
  return doc.add_node(x, y).id;
}

std::int64_t cable(Document& doc, std::int64_t a, std::int64_t b) {
  return doc.add_connection(a, b).id;
}

// For cards at whole positions, a coordinate worked out along a side prints as a real number,
// 30.0, and one taken from the card's edge as a whole one, 220, so the text checks the kind too.
std::string text(const std::optional<Point>& p) {
  return p ? "(" + format_num(p->x) + ", " + format_num(p->y) + ")" : "none";
}

TEST(PortCache, SingleEndSitsInTheMiddleOfItsSide) {
  Document doc;
  const auto a = card(doc, 0, 0), b = card(doc, 600, 100);
  // From centre to centre b is 600 across and 100 down, so the cable leaves a on the right and
  // meets b on the left, each at half the height of 60.
  const auto c = cable(doc, a, b);
  const PortCache pc = PortCache::build(doc);
  EXPECT_EQ(text(pc.find(a, c)), "(220, 30.0)");
  EXPECT_EQ(text(pc.find(b, c)), "(600, 130.0)");
  EXPECT_EQ(pc.size(), 2u);
  EXPECT_EQ(text(pc.find(b + 100, c)), "none");
  EXPECT_EQ(text(pc.find(a, c + 100)), "none");
}

TEST(PortCache, EndsOnOneSideSpreadInPartnerOrder) {
  Document doc;
  const auto own = card(doc, 100, 200);
  const auto right = card(doc, 290, 500);  // centre (400, 530)
  const auto left = card(doc, -10, 500);   // centre (100, 530)
  // The cables are created in the opposite order to their partners' places from left to right: the
  // end to the left partner still comes first, at 100 + 0.12 * 220 = 126.4, and the other at 100 +
  // 0.88 * 220 = 293.6.
  const auto c1 = cable(doc, own, right);
  const auto c2 = cable(doc, left, own);
  const PortCache pc = PortCache::build(doc);
  EXPECT_EQ(text(pc.find(own, c2)), "(126.4, 260)");
  EXPECT_EQ(text(pc.find(own, c1)), "(293.6, 260)");
  EXPECT_EQ(text(pc.find(left, c2)), "(100.0, 500)");  // alone on its top side
}

TEST(PortCache, SpreadPositions) {
  // n cables from one device to n devices far below, side by side: t at 0.12 … 0.88.
  const std::vector<std::vector<double>> expected = {{0.5},
                                                     {0.12, 0.88},
                                                     {0.12, 0.5, 0.88},
                                                     {0.12, 0.12 + 0.76 / 3, 0.12 + 0.76 * 2 / 3, 0.88},
                                                     {0.12, 0.31, 0.5, 0.69, 0.88}};
  // The partners' centres start 400 left of the own one and go 300 further right each time, at
  // most 800 across against 2000 down, so the own ends all sit on the bottom side and end i takes
  // place i. The places split 0.76 into n - 1 equal steps; a lone end has no step and takes the
  // middle.
  for (std::size_t n = 1; n <= expected.size(); ++n) {
    Document doc;
    const auto own = card(doc, 0, 0);
    std::vector<std::int64_t> cables;
    for (std::size_t i = 0; i < n; ++i)
      cables.push_back(cable(doc, own, card(doc, Num(-400 + 300.0 * i), 2000)));
    const PortCache pc = PortCache::build(doc);
    for (std::size_t i = 0; i < n; ++i) {
      const auto p = pc.find(own, cables[i]);
      ASSERT_TRUE(p);
      EXPECT_NEAR(p->x.value(), 220 * expected[n - 1][i], 1e-9) << n << " ends, end " << i;
      EXPECT_EQ(format_num(p->y), "60");
    }
  }
}

TEST(PortCache, EqualPartnerCoordinatesGoByCableId) {
  Document doc;
  const auto own = card(doc, 0, 0);
  const auto p1 = card(doc, 500, 1000);
  const auto p2 = card(doc, 500, 3000);  // same centre x as p1
  // The cable with the higher id comes first in the container.
  Connection late;
  late.id = 9;
  late.src_id = own;
  late.dst_id = p1;
  doc.connections.put(late);
  Connection early;
  early.id = 4;
  early.src_id = p2;
  early.dst_id = own;
  doc.connections.put(early);
  // Both partners have their centre at x = 610, so position cannot order the ends and the lower id
  // goes first: 4 at 0.12 * 220 = 26.4, 9 at 193.6. Neither container order nor the direction of a
  // cable counts.
  const PortCache pc = PortCache::build(doc);
  EXPECT_EQ(text(pc.find(own, 4)), "(26.4, 60)");
  EXPECT_EQ(text(pc.find(own, 9)), "(193.6, 60)");
}

TEST(PortCache, TwoCablesBetweenTheSameDevices) {
  Document doc;
  const auto a = card(doc, 0, 0), b = card(doc, 0, 400);
  const auto c1 = cable(doc, b, a);
  const auto c2 = cable(doc, a, b);
  const PortCache pc = PortCache::build(doc);
  // The tie is broken by cable id on both cards, so each cable has the same x at its two ends and
  // the pair does not cross, though the two run in opposite directions.
  EXPECT_EQ(text(pc.find(a, c1)), "(26.4, 60)");
  EXPECT_EQ(text(pc.find(a, c2)), "(193.6, 60)");
  EXPECT_EQ(text(pc.find(b, c1)), "(26.4, 400)");
  EXPECT_EQ(text(pc.find(b, c2)), "(193.6, 400)");
}

TEST(PortCache, SideChoice) {
  struct Case {
    double rel_x, rel_y;
    const char* own_end;  // the own card is at (1000, 1000), 220 × 60
  };
  // Beyond 10 across, the larger distance picks the axis, and equal ones go to top or bottom: 300
  // against 299.5 still goes right.
  const Case cases[] = {
      {8, 3, "(1110.0, 1060)"},       // within 10 horizontally: bottom even though rel_y is smaller
      {-10, -300, "(1110.0, 1000)"},  // exactly 10: still top
      {11, 5, "(1220, 1030.0)"},      // rule 2: right
      {-500, -10, "(1000, 1030.0)"},  // left
      {0, 0, "(1110.0, 1060)"},       // equal centres: bottom
      {50, 50, "(1110.0, 1060)"},     // equal distances: bottom
      {50, -50, "(1110.0, 1000)"},    // equal distances: top
      {-300, 200, "(1000, 1030.0)"}, {300, 299.5, "(1220, 1030.0)"},
  };
  for (const auto& c : cases) {
    Document doc;
    const auto own = card(doc, 1000, 1000);
    // Both cards have the same size, so moving the corner by rel_x and rel_y moves the centre by
    // as much.
    const auto other = card(doc, Num(1000 + c.rel_x), Num(1000 + c.rel_y));
    const auto cab = cable(doc, own, other);
    EXPECT_EQ(text(PortCache::build(doc).find(own, cab)), c.own_end) << c.rel_x << ", " << c.rel_y;
  }
}

TEST(PortCache, EqualCentresPutBothEndsOnTheBottom) {
  Document doc;
  const auto a = card(doc, 0, 0), b = card(doc, 0, 0);
  const auto c = cable(doc, a, b);
  const PortCache pc = PortCache::build(doc);
  EXPECT_EQ(text(pc.find(a, c)), "(110.0, 60)");
  EXPECT_EQ(text(pc.find(b, c)), "(110.0, 60)");
}

TEST(PortCache, CableToItselfKeepsTheLaterPlace) {
  Document doc;
  const auto a = card(doc, 0, 0);
  const auto c = cable(doc, a, a);
  const PortCache pc = PortCache::build(doc);
  // Both ends fall on the bottom side, at 0.12 and 0.88 of it, but share one key of device and
  // cable; the second place, 0.88 * 220 = 193.6, is the one found.
  EXPECT_EQ(text(pc.find(a, c)), "(193.6, 60)");
  EXPECT_EQ(pc.size(), 1u);
}

TEST(PortCache, MissingDeviceGivesNoEntryForEitherEnd) {
  Document doc;
  const auto a = card(doc, 0, 0), b = card(doc, 0, 400);
  const auto gone = cable(doc, a, 77);
  const auto kept = cable(doc, a, b);
  const PortCache pc = PortCache::build(doc);
  EXPECT_FALSE(pc.find(a, gone));
  EXPECT_FALSE(pc.find(77, gone));
  EXPECT_EQ(text(pc.find(a, kept)), "(110.0, 60)");  // alone on its side: the dead cable took no place
  EXPECT_EQ(pc.size(), 2u);
}

TEST(PortCache, EndPortsStillTakeTheirPlace) {
  Document doc;
  const auto own = card(doc, 0, 0);
  std::vector<std::int64_t> cables;
  for (int i = 0; i < 3; ++i) cables.push_back(cable(doc, own, card(doc, -300 + 300 * i, 1000)));
  // A pinned end still counts in the spread. Without it the other two would move to 26.4 and
  // 193.6, so pinning one end leaves its neighbours where they are.
  doc.connections.find(cables[0])->src_port = EndPort{"left", 0.3};
  const PortCache pc = PortCache::build(doc);
  EXPECT_EQ(text(pc.find(own, cables[0])), "(26.4, 60)");
  EXPECT_EQ(text(pc.find(own, cables[1])), "(110.0, 60)");
  EXPECT_EQ(text(pc.find(own, cables[2])), "(193.6, 60)");
}

TEST(PortCache, DeviceIdsFarApartOrNotPositive) {
  Document doc;
  // A negative id cannot serve as a direct position in a table, and 0 is an ordinary id here, not
  // a mark for no device.
  for (std::int64_t id : {std::int64_t{5}, std::int64_t{1'000'000'000}, std::int64_t{-3}, std::int64_t{0}}) {
    Node n;
    n.id = id;
    n.x = Num(std::int64_t{id == 5 ? 0 : 600});
    n.y = Num(std::int64_t{id == 5 ? 0 : (id == 0 ? 400 : id < 0 ? -400 : 100)});
    doc.nodes.put(n);
  }
  auto link = [&](std::int64_t id, std::int64_t a, std::int64_t b) {
    Connection c;
    c.id = id;
    c.src_id = a;
    c.dst_id = b;
    doc.connections.put(c);
  };
  // The partners are 600 across and at most 400 up or down, so their ends sit in the middle of
  // their left sides: -400 + 30 = -370 for device -3.
  link(1, 5, 1'000'000'000);
  link(2, -3, 5);
  link(3, 0, 5);
  link(4, 5, 6);  // no device 6
  const PortCache pc = PortCache::build(doc);
  EXPECT_EQ(text(pc.find(1'000'000'000, 1)), "(600, 130.0)");
  EXPECT_EQ(text(pc.find(-3, 2)), "(600, -370.0)");
  EXPECT_EQ(text(pc.find(0, 3)), "(600, 430.0)");
  EXPECT_FALSE(pc.find(5, 4));
  EXPECT_EQ(pc.size(), 6u);  // three ends on device 5, one on each other device
}

TEST(PortCache, NoCablesNoEntries) {
  Document doc;
  card(doc, 0, 0);
  EXPECT_TRUE(PortCache::build(doc).empty());
}

}  // namespace
}  // namespace kolvera

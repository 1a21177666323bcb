#pragma once
// What the redraw needs to leave out, cheaply, the devices and cables that cannot reach the visible
// area: each card's character counts and each cable's world extent, recomputed for the records an edit
// touched. The tests are
// conservative (a character is taken as at most 1.5 em wide and a line as 1.5 em high), so what they
// leave out is never seen.
//
// Records are kept in blocks of neighbours, each with the union of its members' boxes and the largest
// of their counts, so a frame tests the blocks and then the members of those that can show: its cost
// follows what is visible, not the size of the document. An edit widens the blocks of what it touched;
// they are packed anew when records are added or removed.
#include <cstdint>
#include <limits>
#include <vector>

#include "geometry/geometry.h"
#include "model/document.h"
#include "view/text_layout.h"

namespace kolvera {

struct PaintContext;

// The card font sizes (points) the culling needs, at one zoom.
struct CardFontsLite {
  int small = 5, badge = 5;
};

class CullIndex {
 public:
  // Brings the index up to the document's revision, and takes the sizes of this frame's zoom.
  void update(const Document& doc, const Geometry& geo, double zoom);
  void reset() { doc_ = nullptr; }
  // Raised whenever the blocks are packed anew.
  std::uint64_t packs() const { return packs_; }

  // The positions of a cable's two devices in Document::nodes (NO_INDEX for a missing one).
  std::size_t cable_src(std::size_t i) const { return cables_[i].si; }
  std::size_t cable_dst(std::size_t i) const { return cables_[i].di; }

  // Whether anything of device `i` (its position in Document::nodes) can lie in the visible area.
  bool card_may_show(std::size_t i, const CardBox& card, const PaintContext& c) const;
  // Whether anything of cable `i` (its position in Document::connections) can lie in the visible area;
  // false also when one of its devices is missing.
  bool cable_may_show(std::size_t i, const PaintContext& c) const;
  // The positions of the devices (cables) whose blocks can reach the visible area, ascending, into
  // `out`; a superset of those that pass card_may_show (cable_may_show).
  void cards_near(const PaintContext& c, std::vector<std::uint32_t>& out) const;
  void cables_near(const PaintContext& c, std::vector<std::uint32_t>& out) const;

  // The finer test once the cable's route is known (from the geometry, kept for this revision): its
  // own extent with room for the caption. Not for the selected cable, whose handles reach further.
  bool route_may_show(std::size_t i, const PaintContext& c) const;

 private:
  struct Card {
    std::uint32_t chars = 0;  // code points of every text that wraps
    std::uint32_t paras = 0;  // their paragraphs
    std::uint32_t texts = 0;  // how many such texts
    std::uint32_t rows = 0;   // patch rows
    std::uint32_t kat = 0;    // code points of the category
    std::uint32_t label = 0;  // code points of the longest bridge label
    bool icon = false;
  };
  struct Cable {
    bool drawable = false;
    std::size_t si = NO_INDEX, di = NO_INDEX;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // world box of the cards, the waypoints and the route shifts
    std::uint32_t chars = 0, lines = 0;     // caption and comment
  };
  struct Extent {
    static constexpr double INF = std::numeric_limits<double>::infinity();
    double x1 = INF, y1 = INF, x2 = -INF, y2 = -INF;  // empty
    void add(const Extent& o);
  };
  // What the card test reads of a card's counts; of a block, the largest of each.
  struct CardCounts {
    std::uint32_t chars = 0, paras = 0, texts = 0, rows = 0, kat = 0, kat_lines = 0, label = 0,
                  label_lines = 0;
    bool icon = false;
    static CardCounts of(const Card& k);
    void add(const CardCounts& o);
  };
  struct CardBlock {
    Extent box;  // world units
    CardCounts most;
    int narrowest = 0;                   // the smallest card width
    std::uint32_t first = 0, count = 0;  // members in card_order_
  };
  struct CableBlock {
    Extent box;
    std::uint32_t most = 0;  // the largest chars + lines
    std::uint32_t first = 0, count = 0;
  };
  static Card card_entry(const Node& n);
  // Whether a card with the counts `k` and width `w` whose world box is `b` can reach the visible area.
  bool card_reaches(const CardCounts& k, int w, const Extent& b, const PaintContext& c) const;
  bool cable_reaches(std::uint32_t chars_lines, const Extent& b, const PaintContext& c) const;
  void pack(const CardBoxes& cards);
  void widen_card(std::size_t i, const CardBox& box);
  bool widen_cable(std::size_t i);
  static constexpr std::uint32_t NO_BLOCK = 0xFFFFFFFF;
  static Cable cable_entry(const Document& doc, const CardBoxes& cards, std::size_t conn_index);
  const Document* doc_ = nullptr;
  std::uint64_t revision_ = 0;
  std::vector<Card> cards_;
  std::vector<Cable> cables_;
  std::vector<std::uint32_t> card_order_, cable_order_;        // positions, block by block
  std::vector<std::uint32_t> card_block_of_, cable_block_of_;  // by position
  std::vector<CardBlock> card_blocks_;
  std::vector<CableBlock> cable_blocks_;
  std::uint64_t packs_ = 0;
  // Sizes of the current zoom.
  double zoom_ = 0;
  CardFontsLite fonts_{};
  double em_ = 0, cable_px_ = 0, cable_extra_ = 0;
};

}  // namespace kolvera

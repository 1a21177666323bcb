#include "view/cull_index.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/parallel.h"
#include "common/text.h"
#include "view/card_painter.h"
#include "view/paint_context.h"

namespace kolvera {

namespace {

std::uint32_t count(std::string_view s) {
  return static_cast<std::uint32_t>(width_chars(s));
}
std::uint32_t breaks(std::string_view s) {
  return static_cast<std::uint32_t>(std::count(s.begin(), s.end(), '\n'));
}

}  // namespace

void CullIndex::update(const Document& doc, const Geometry& geo, double zoom) {
  if (zoom != zoom_) {
    zoom_ = zoom;
    const CardFonts f = CardFonts::at(zoom);
    fonts_ = {f.small, f.badge};
    em_ = font_pixel_size(f.name) * 1.5;  // the name font is the largest on a card
    const int fs = std::max(5, static_cast<int>(8 * zoom)), fs_cmt = std::max(5, static_cast<int>(7 * zoom));
    cable_px_ = font_pixel_size(std::max(fs, fs_cmt)) * 1.5;
    cable_extra_ = (fs + 4) * zoom + (fs + 3) * zoom + 30 * std::max(1.0, zoom);
  }
  if (doc_ == &doc && revision_ == doc.revision() && cards_.size() == doc.nodes.size() &&
      cables_.size() == doc.connections.size())
    return;
  const CardBoxes& cards = geo.cards();
  if (doc_ == &doc && cards_.size() == doc.nodes.size() && cables_.size() == doc.connections.size()) {
    const Document::Changes ch = doc.changes_since(revision_);
    if (!ch.all) {
      revision_ = doc.revision();
      const PortCache& ports = geo.port_cache();
      bool packed = true;
      const auto cable = [&](std::size_t ci) {
        cables_[ci] = cable_entry(doc, cards, ci);
        packed = widen_cable(ci) && packed;
      };
      for (std::int64_t id : ch.nodes) {
        const std::size_t i = cards.index_of(doc, id);
        if (i == NO_INDEX) continue;
        cards_[i] = card_entry(doc.nodes.at_index(i));
        widen_card(i, cards.boxes[i]);
        for (std::uint32_t ci : ports.cables_at(i)) cable(ci);
      }
      for (std::int64_t id : ch.conns) {
        const std::size_t ci = record_index(doc.connections, id);
        if (ci != NO_INDEX) cable(ci);
      }
      if (!packed) pack(cards);
      return;
    }
  }
  doc_ = &doc;
  revision_ = doc.revision();
  // Every entry stands on its own: a large project's are made side by side.
  cards_.resize(doc.nodes.size());
  parallel_ranges(doc.nodes.size(), 2048, [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) cards_[i] = card_entry(doc.nodes.at_index(i));
  });
  cables_.resize(doc.connections.size());
  parallel_ranges(doc.connections.size(), 4096, [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) cables_[i] = cable_entry(doc, cards, i);
  });
  pack(cards);
}

CullIndex::Card CullIndex::card_entry(const Node& n) {
  Card k;
  const auto add = [&k](std::string_view t) {
    k.chars += count(t);
    k.paras += breaks(t) + 1;
    ++k.texts;
  };
  for (const std::string* t : {&n.name, &n.haus, &n.raum, &n.ip, &n.info}) add(*t);
  k.chars += 3;  // "IP:"
  for (const auto& e : n.patch_entries) add(patch_row_text(e));
  k.rows = static_cast<std::uint32_t>(n.patch_entries.size());
  k.kat = count(n.kategorie) + breaks(n.kategorie) * 1000;
  for (const auto& b : n.patch_bridges) k.label = std::max(k.label, count(b.label) + breaks(b.label) * 1000);
  k.icon = !n.icon_b64.empty();
  return k;
}

CullIndex::Cable CullIndex::cable_entry(const Document& doc, const CardBoxes& cards, std::size_t i) {
  constexpr double shift = 3 * ROUTE_OFFSET + ROUTE_MARGIN;
  const auto& boxes = cards.boxes;
  const Connection& conn = doc.connections.at_index(i);
  const std::size_t si = cards.index_of(doc, conn.src_id), di = cards.index_of(doc, conn.dst_id);
  Cable k;
  k.si = si, k.di = di;
  if (si == NO_INDEX || di == NO_INDEX) return k;
  k.drawable = true;
  // A route stays within its two cards and its waypoints, widened by the largest middle-leg shift.
  const CardBox& a = boxes[si];
  const CardBox& b = boxes[di];
  k.x1 = std::min(a.x, b.x), k.y1 = std::min(a.y, b.y);
  k.x2 = std::max(a.x + a.w, b.x + b.w), k.y2 = std::max(a.y + a.h, b.y + b.h);
  for (const auto& w : conn.waypoints) {
    k.x1 = std::min(k.x1, w.x.value()), k.y1 = std::min(k.y1, w.y.value());
    k.x2 = std::max(k.x2, w.x.value()), k.y2 = std::max(k.y2, w.y.value());
  }
  k.x1 -= shift, k.y1 -= shift, k.x2 += shift, k.y2 += shift;
  k.chars = count(conn.stecker_a) + count(conn.stecker_b) + count(conn.kabel_bezeichnung) +
            count(conn.meter) + count(conn.comment) + 16;
  k.lines = breaks(conn.stecker_a) + breaks(conn.stecker_b) + breaks(conn.kabel_bezeichnung) +
            breaks(conn.meter) + breaks(conn.comment) + 2;
  return k;
}

CullIndex::CardCounts CullIndex::CardCounts::of(const Card& k) {
  return CardCounts{k.chars,      k.paras,        k.texts,        k.rows, k.kat % 1000,
                    k.kat / 1000, k.label % 1000, k.label / 1000, k.icon};
}

void CullIndex::CardCounts::add(const CardCounts& o) {
  chars = std::max(chars, o.chars), paras = std::max(paras, o.paras), texts = std::max(texts, o.texts);
  rows = std::max(rows, o.rows), kat = std::max(kat, o.kat), kat_lines = std::max(kat_lines, o.kat_lines);
  label = std::max(label, o.label), label_lines = std::max(label_lines, o.label_lines);
  icon = icon || o.icon;
}

// A coordinate that is not a number is left out: a member with one never passes its own test, and it
// must not hide the rest of its block.
void CullIndex::Extent::add(const Extent& o) {
  if (!std::isnan(o.x1)) x1 = std::min(x1, o.x1);
  if (!std::isnan(o.y1)) y1 = std::min(y1, o.y1);
  if (!std::isnan(o.x2)) x2 = std::max(x2, o.x2);
  if (!std::isnan(o.y2)) y2 = std::max(y2, o.y2);
}

// Every margin grows with each count and shrinks with the card's width, so the test of a block's
// largest counts, narrowest width and united box passes whenever one of its members' tests does.
bool CullIndex::card_reaches(const CardCounts& k, int card_w, const Extent& b, const PaintContext& c) const {
  const double z = c.z();
  const CardFontsLite& f = fonts_;
  const double x1 = c.cx(b.x1), y1 = c.cy(b.y1), x2 = c.cx(b.x2), y2 = c.cy(b.y2);
  const double em = em_;
  // The narrowest wrap width of the card's texts.
  double wrap = std::min((card_w - 14) * z, (NODE_W - 34) * z);
  if (k.icon) wrap = std::min(wrap, card_w * z - std::max(8, static_cast<int>(ICON_PX * z)) - 24 * z);
  double lines = k.chars + k.paras;
  if (wrap >= 1) lines = std::min(lines, k.chars * em / wrap + k.paras + k.texts);
  lines += 6 + k.rows + (k.kat ? 2 : 0) + k.kat_lines;
  double side = em * 2;
  side = std::max(side, static_cast<double>(k.kat) * f.badge * 0.55 + 8 * z);
  side = std::max(side, static_cast<double>(k.label) * em);
  const double v = lines * em + k.rows * (f.small + 6 * z) + (ICON_PX + 80) * z + 144 +
                   static_cast<double>(k.label_lines + 1) * em;
  return PixelBox{x1 - side, y1 - v, x2 + side, y2 + v}.intersects(c.visible);
}

bool CullIndex::card_may_show(std::size_t i, const CardBox& card, const PaintContext& c) const {
  if (i >= cards_.size()) return true;
  return card_reaches(CardCounts::of(cards_[i]), card.w,
                      Extent{card.x, card.y, card.x + card.w, card.y + card.h}, c);
}

bool CullIndex::cable_reaches(std::uint32_t chars_lines, const Extent& b, const PaintContext& c) const {
  // The caption and the comment stand beside the route; the handles around its points.
  const double m = chars_lines * cable_px_ + cable_extra_;
  return PixelBox{c.cx(b.x1) - m, c.cy(b.y1) - m, c.cx(b.x2) + m, c.cy(b.y2) + m}.intersects(c.visible);
}

void CullIndex::cards_near(const PaintContext& c, std::vector<std::uint32_t>& out) const {
  out.clear();
  for (const CardBlock& b : card_blocks_)
    if (card_reaches(b.most, b.narrowest, b.box, c))
      out.insert(out.end(), card_order_.begin() + b.first, card_order_.begin() + b.first + b.count);
  std::sort(out.begin(), out.end());
}

void CullIndex::cables_near(const PaintContext& c, std::vector<std::uint32_t>& out) const {
  out.clear();
  for (const CableBlock& b : cable_blocks_)
    if (cable_reaches(b.most, b.box, c))
      out.insert(out.end(), cable_order_.begin() + b.first, cable_order_.begin() + b.first + b.count);
  std::sort(out.begin(), out.end());
}

namespace {

constexpr std::size_t BLOCK = 32;

// Cuts `order` into runs of BLOCK, notes each member's block in `block_of` and lets `add(block,
// member, first)` take each member into its block.
template <class Block, class Add>
void cut_into_blocks(const std::vector<std::uint32_t>& order, std::vector<std::uint32_t>& block_of,
                     std::vector<Block>& blocks, const Add& add) {
  blocks.clear();
  for (std::size_t first = 0; first < order.size(); first += BLOCK) {
    Block b;
    b.first = static_cast<std::uint32_t>(first);
    b.count = static_cast<std::uint32_t>(std::min(BLOCK, order.size() - first));
    for (std::size_t j = first; j < first + b.count; ++j) {
      block_of[order[j]] = static_cast<std::uint32_t>(blocks.size());
      add(b, order[j], j == first);
    }
    blocks.push_back(b);
  }
}

// Orders `order` (positions with world boxes `box_of`) so that runs of BLOCK hold neighbours of
// similar size: by size class first, so that a few long cables do not widen every block, then in
// slices by the centre's x and within a slice by its y.
template <class BoxOf>
void pack_order(std::vector<std::uint32_t>& order, std::size_t positions, BoxOf box_of) {
  const auto size_class = [&](std::uint32_t i) {
    const auto [x1, y1, x2, y2] = box_of(i);
    const double side = std::max({x2 - x1, y2 - y1, 1.0});
    return std::isfinite(side) ? std::ilogb(side) : std::numeric_limits<int>::max();
  };
  const auto cx = [&](std::uint32_t i) {
    const auto [x1, y1, x2, y2] = box_of(i);
    return x1 / 2 + x2 / 2;
  };
  const auto cy = [&](std::uint32_t i) {
    const auto [x1, y1, x2, y2] = box_of(i);
    return y1 / 2 + y2 / 2;
  };
  std::vector<int> cls(positions);
  for (std::uint32_t i : order) cls[i] = size_class(i);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return cls[a] < cls[b]; });
  // NaN centres compare as neither less nor greater; they are sorted as the smallest.
  const auto less = [](double a, double b) { return std::isnan(a) ? !std::isnan(b) : a < b; };
  for (std::size_t a = 0; a < order.size();) {
    std::size_t e = a;
    while (e < order.size() && cls[order[e]] == cls[order[a]]) ++e;
    std::stable_sort(order.begin() + a, order.begin() + e,
                     [&](std::uint32_t p, std::uint32_t q) { return less(cx(p), cx(q)); });
    const std::size_t blocks = (e - a + BLOCK - 1) / BLOCK;
    const std::size_t slice =
        BLOCK * static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(blocks))));
    for (std::size_t s = a; s < e; s += slice)
      std::stable_sort(order.begin() + s, order.begin() + std::min(e, s + slice),
                       [&](std::uint32_t p, std::uint32_t q) { return less(cy(p), cy(q)); });
    a = e;
  }
}

}  // namespace

void CullIndex::pack(const CardBoxes& cards) {
  ++packs_;
  const auto& boxes = cards.boxes;
  const auto card_extent = [&](std::uint32_t i) {
    const CardBox& b = boxes[i];
    return Extent{b.x, b.y, b.x + b.w, b.y + b.h};
  };
  const auto cable_extent = [&](std::uint32_t i) {
    const Cable& k = cables_[i];
    return Extent{k.x1, k.y1, k.x2, k.y2};
  };
  // The cards' blocks and the cables' are packed side by side: they share nothing they write.
  const auto pack_cards = [&] {
    card_order_.resize(cards_.size());
    for (std::uint32_t i = 0; i < card_order_.size(); ++i) card_order_[i] = i;
    pack_order(card_order_, cards_.size(), card_extent);
    card_block_of_.assign(cards_.size(), 0);
    cut_into_blocks(
        card_order_, card_block_of_, card_blocks_, [&](CardBlock& b, std::uint32_t i, bool first) {
          b.box.add(card_extent(i));
          if (first)
            b.most = CardCounts::of(cards_[i]), b.narrowest = boxes[i].w;
          else
            b.most.add(CardCounts::of(cards_[i])), b.narrowest = std::min(b.narrowest, boxes[i].w);
        });
  };

  const auto pack_cables = [&] {
    // Cables that cannot be drawn are in no block.
    cable_order_.clear();
    for (std::uint32_t i = 0; i < cables_.size(); ++i)
      if (cables_[i].drawable) cable_order_.push_back(i);
    pack_order(cable_order_, cables_.size(), cable_extent);
    cable_block_of_.assign(cables_.size(), NO_BLOCK);
    cut_into_blocks(cable_order_, cable_block_of_, cable_blocks_, [&](CableBlock& b, std::uint32_t i, bool) {
      const Cable& k = cables_[i];
      b.box.add(cable_extent(i));
      b.most = std::max(b.most, k.chars + k.lines);
    });
  };
  if (cards_.size() + cables_.size() >= 8192)
    side_by_side(pack_cards, pack_cables);
  else
    pack_cards(), pack_cables();
}

void CullIndex::widen_card(std::size_t i, const CardBox& box) {
  CardBlock& b = card_blocks_[card_block_of_[i]];
  b.box.add(Extent{box.x, box.y, box.x + box.w, box.y + box.h});
  b.most.add(CardCounts::of(cards_[i]));
  b.narrowest = std::min(b.narrowest, box.w);
}

// Returns false when the cable has no block yet (it became drawable): the blocks are packed anew.
bool CullIndex::widen_cable(std::size_t i) {
  const Cable& k = cables_[i];
  if (!k.drawable) return true;
  if (cable_block_of_[i] == NO_BLOCK) return false;
  CableBlock& b = cable_blocks_[cable_block_of_[i]];
  b.box.add(Extent{k.x1, k.y1, k.x2, k.y2});
  b.most = std::max(b.most, k.chars + k.lines);
  return true;
}

bool CullIndex::route_may_show(std::size_t i, const PaintContext& c) const {
  if (i >= cables_.size()) return true;
  const Cable& k = cables_[i];
  // The geometry keeps each route's extent with the route, so it is never older than the route.
  const Geometry::Bounds* r = c.geo.route_bounds(i);
  if (!r) return true;  // the painter decides
  const double m = (k.chars + k.lines) * cable_px_ + cable_extra_;
  if (!PixelBox{c.cx(r->x1) - m, c.cy(r->y1) - m, c.cx(r->x2) + m, c.cy(r->y2) + m}.intersects(c.visible))
    return false;
  // A long route's extent covers much that it never passes: everything it draws (its segments, the
  // caption beside the middle one, the handles at its points) lies within the margin of a segment.
  const Route* route = c.geo.route_at(i);
  if (!route || route->size() < 2 || c.st.curved_routing) return true;
  for (std::size_t j = 0; j + 1 < route->size(); ++j) {
    const auto& a = (*route)[j];
    const auto& b = (*route)[j + 1];
    const double x1 = c.cx(a.x), y1 = c.cy(a.y), x2 = c.cx(b.x), y2 = c.cy(b.y);
    if (PixelBox{std::min(x1, x2) - m, std::min(y1, y2) - m, std::max(x1, x2) + m, std::max(y1, y2) + m}
            .intersects(c.visible))
      return true;
    // A point that is not a number makes the test meaningless: the painter decides.
    if (std::isnan(x1) || std::isnan(y1) || std::isnan(x2) || std::isnan(y2)) return true;
  }
  return false;
}

bool CullIndex::cable_may_show(std::size_t i, const PaintContext& c) const {
  if (i >= cables_.size()) return true;
  const Cable& k = cables_[i];
  if (!k.drawable) return false;
  return cable_reaches(k.chars + k.lines, Extent{k.x1, k.y1, k.x2, k.y2}, c);
}

}  // namespace kolvera

#include "view/cull_index.h"

#include <algorithm>
#include <cmath>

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
      for (std::int64_t id : ch.nodes) {
        const std::size_t i = cards.index_of(doc, id);
        if (i == NO_INDEX) continue;
        cards_[i] = card_entry(doc.nodes.at_index(i));
        for (std::uint32_t ci : ports.cables_at(i)) cables_[ci] = cable_entry(doc, cards, ci);
      }
      for (std::int64_t id : ch.conns) {
        const std::size_t ci = record_index(doc.connections, id);
        if (ci != NO_INDEX) cables_[ci] = cable_entry(doc, cards, ci);
      }
      return;
    }
  }
  doc_ = &doc;
  revision_ = doc.revision();
  cards_.resize(doc.nodes.size());
  for (std::size_t i = 0; i < doc.nodes.size(); ++i) cards_[i] = card_entry(doc.nodes.at_index(i));
  cables_.resize(doc.connections.size());
  for (std::size_t i = 0; i < doc.connections.size(); ++i) cables_[i] = cable_entry(doc, cards, i);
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
  k.chars = count(conn.stecker_a) + count(conn.stecker_b) + count(conn.kabel_bezeichnung) + count(conn.meter) +
            count(conn.comment) + 16;
  k.lines = breaks(conn.stecker_a) + breaks(conn.stecker_b) + breaks(conn.kabel_bezeichnung) +
            breaks(conn.meter) + breaks(conn.comment) + 2;
  return k;
}

bool CullIndex::card_may_show(std::size_t i, const CardBox& card, const PaintContext& c) const {
  if (i >= cards_.size()) return true;
  const Card& k = cards_[i];
  const double z = c.z();
  const CardFontsLite& f = fonts_;
  const double x1 = c.cx(card.x), y1 = c.cy(card.y), x2 = c.cx(card.x + card.w), y2 = c.cy(card.y + card.h);
  const double em = em_;
  // The narrowest wrap width of the card's texts.
  double wrap = std::min((card.w - 14) * z, (NODE_W - 34) * z);
  if (k.icon) wrap = std::min(wrap, card.w * z - std::max(8, static_cast<int>(ICON_PX * z)) - 24 * z);
  double lines = k.chars + k.paras;
  if (wrap >= 1) lines = std::min(lines, k.chars * em / wrap + k.paras + k.texts);
  lines += 6 + k.rows + (k.kat % 1000 ? 2 : 0) + k.kat / 1000;
  double side = em * 2;
  side = std::max(side, static_cast<double>(k.kat % 1000) * f.badge * 0.55 + 8 * z);
  side = std::max(side, static_cast<double>(k.label % 1000) * em);
  const double v = lines * em + k.rows * (f.small + 6 * z) + (ICON_PX + 80) * z + 144 +
                   static_cast<double>(k.label / 1000 + 1) * em;
  return Box{x1 - side, y1 - v, x2 + side, y2 + v}.intersects(c.visible);
}

bool CullIndex::route_may_show(std::size_t i, const PaintContext& c) const {
  if (i >= cables_.size()) return true;
  const Cable& k = cables_[i];
  // The geometry keeps each route's extent with the route, so it is never older than the route.
  const Geometry::Bounds* r = c.geo.route_bounds(i);
  if (!r) return true;  // the painter decides
  const double m = (k.chars + k.lines) * cable_px_ + cable_extra_;
  return Box{c.cx(r->x1) - m, c.cy(r->y1) - m, c.cx(r->x2) + m, c.cy(r->y2) + m}.intersects(c.visible);
}

bool CullIndex::cable_may_show(std::size_t i, const PaintContext& c) const {
  if (i >= cables_.size()) return true;
  const Cable& k = cables_[i];
  if (!k.drawable) return false;
  // The caption and the comment stand beside the route; the handles around its points.
  const double m = (k.chars + k.lines) * cable_px_ + cable_extra_;
  return Box{c.cx(k.x1) - m, c.cy(k.y1) - m, c.cx(k.x2) + m, c.cy(k.y2) + m}.intersects(c.visible);
}

}  // namespace kolvera

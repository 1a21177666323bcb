#include "view/frame.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <mutex>
#include <set>
#include <unordered_map>

#include "common/numbers.h"
#include "common/text.h"
#include "view/cable_painter.h"
#include "view/card_painter.h"
#include "view/frame_workers.h"
#include "view/object_painters.h"

namespace kolvera {

namespace {

using namespace fixed_colors;

void draw_overlays(PaintContext& c) {
  const EditorState& st = c.st;
  for (std::int64_t id : st.multi_selected) {
    const auto card = c.geo.card(id);
    if (!card) continue;
    c.out.add(RectItem{{c.cx(card->x) - 3, c.cy(card->y) - 3},
                       {c.cx(card->x + card->w) + 3, c.cy(card->y + card->h) + 3},
                       Color::none(),
                       Stroke{OVERLAY, 2, Dash{4, 3}}});
  }
  if (st.sel_rect_start && st.mouse_pos)
    c.out.add(RectItem{{st.sel_rect_start->x, st.sel_rect_start->y},
                       {st.mouse_pos->x, st.mouse_pos->y},
                       Color::none(),
                       Stroke{OVERLAY, 1, Dash{5, 3}}});
  if (st.zone_mode && st.zone_drag_start && st.mouse_pos)
    c.out.add(RectItem{{st.zone_drag_start->x, st.zone_drag_start->y},
                       {st.mouse_pos->x, st.mouse_pos->y},
                       Color::none(),
                       Stroke{ZONE_PREVIEW, 2, Dash{6, 3}}});
  if (st.connect_mode && st.connect_src) {
    const auto card = c.geo.card(*st.connect_src);
    if (!card) return;  // the first pick was removed meanwhile
    const Color sel = Color::parse_or(SEL_COLOR, OVERLAY);
    const Pt start{c.cx(card->x + card->w / 2.0), c.cy(card->y + card->h / 2.0)};
    const Pt end = st.mouse_pos ? Pt{st.mouse_pos->x, st.mouse_pos->y} : start;
    std::vector<Pt> pts{start};
    for (const auto& w : st.connect_waypoints) pts.push_back({c.cx(w.x.value()), c.cy(w.y.value())});
    pts.push_back(end);
    for (std::size_t i = 0; i + 1 < pts.size(); ++i)
      c.out.add(LineItem{pts[i], pts[i + 1], Stroke{sel, 2, Dash{6, 4}}});
    const double r = std::max(4.0, 4 * c.z());
    for (std::size_t i = 1; i + 1 < pts.size(); ++i)
      c.out.add(OvalItem{{pts[i].x - r, pts[i].y - r}, {pts[i].x + r, pts[i].y + r}, sel, Stroke{WHITE, 1}});
  }
}

}  // namespace

std::string search_filter(std::string_view text) {
  return to_lower(trim(text));
}

bool node_matches(const Node& node, std::string_view flt) {
  for (const std::string* f : {&node.name, &node.haus, &node.raum, &node.ip})
    if (to_lower(*f).find(flt) != std::string::npos) return true;
  return false;
}

std::string search_hit_text(std::size_t matches, bool searching) {
  return searching ? std::to_string(matches) + " Treffer" : std::string();
}

void draw_grid(PaintContext& c, int w_px, int h_px) {
  c.out.background = c.pal.BG;
  const double w = w_px > 0 ? w_px : 1440, h = h_px > 0 ? h_px : 900;
  const double step = GRID * c.z();
  if (step < 8) return;
  const Stroke stroke{c.pal.GRID, 1};
  for (double x = floor_mod(c.view.pan_x, step); x < w; x += step)
    c.out.add(LineItem{{x, 0}, {x, h}, stroke});
  for (double y = floor_mod(c.view.pan_y, step); y < h; y += step)
    c.out.add(LineItem{{0, y}, {w, y}, stroke});
}

namespace {

// Of the cards at `near` (positions, ascending), those that a later one of them (drawn on top, opaque)
// hides completely: it has the same top-left corner and at least the same size, so also its rounded
// corners cover theirs. Leaving them out keeps a redraw's cost that of the cards one can see, however
// many are stacked on one spot.
std::vector<char> covered_cards(const Document& doc, const std::vector<CardBox>& boxes,
                                const std::vector<std::uint32_t>& near, const EditorState& st) {
  std::vector<char> hidden(near.size(), 0);
  struct Corner {
    double x, y;
    bool operator==(const Corner&) const = default;
  };
  struct CornerHash {
    std::size_t operator()(const Corner& k) const {
      return std::hash<double>{}(k.x) * 31 + std::hash<double>{}(k.y);
    }
  };
  std::unordered_map<Corner, std::pair<int, int>, CornerHash> top;  // the largest card above, per corner
  top.reserve(near.size());
  for (std::size_t j = near.size(); j-- > 0;) {
    const CardBox& b = boxes[near[j]];
    auto [it, fresh] = top.try_emplace(Corner{b.x, b.y}, b.w, b.h);
    if (fresh) continue;
    auto& [w, h] = it->second;
    // The selected card's wider border reaches beyond its box: it stays drawn.
    const bool selected = st.selected_node && *st.selected_node == doc.nodes.at_index(near[j]).id;
    if (w >= b.w && h >= b.h && !selected)
      hidden[j] = 1;
    else if (b.w >= w && b.h >= h)
      w = b.w, h = b.h;
  }
  return hidden;
}

ViewCaches::SearchMatches::Lowered lowered_fields(const Node& n) {
  ViewCaches::SearchMatches::Lowered out;
  const auto fields = {&n.name, &n.haus, &n.raum, &n.ip};
  std::size_t k = 0, size = 0;
  for (const std::string* f : fields) size += f->size();
  out.text.reserve(size);
  for (const std::string* f : fields) {
    append_lower(out.text, *f);
    out.ends[k++] = out.text.size();
  }
  return out;
}

// Whether the filter occurs in one of the lower-cased fields.
bool lowered_match(const ViewCaches::SearchMatches::Lowered& lowered, std::string_view flt) {
  const std::string_view all = lowered.text;
  std::size_t at = 0;
  for (std::size_t end : lowered.ends) {
    if (all.substr(at, end - at).find(flt) != std::string_view::npos) return true;
    at = end;
  }
  return false;
}

// Brings the lower-cased texts up to the document, and the kept verdicts with them: a changed device
// is lower-cased and tested again alone.
void update_lowered(const Document& doc, ViewCaches::SearchMatches& m) {
  const bool same_doc = m.doc == &doc && m.lowered.size() == doc.nodes.size();
  Document::Changes ch;
  if (same_doc && m.revision != doc.revision()) ch = doc.changes_since(m.revision);
  if (!same_doc || ch.all) {
    m.lowered.resize(doc.nodes.size());
    for (std::size_t i = 0; i < doc.nodes.size(); ++i) m.lowered[i] = lowered_fields(doc.nodes.at_index(i));
    m.filter.clear();
    m.dimmed.clear();
  } else {
    for (std::int64_t id : ch.nodes) {
      const std::size_t i = record_index(doc.nodes, id);
      if (i == NO_INDEX) continue;
      m.lowered[i] = lowered_fields(doc.nodes.at_index(i));
      if (!m.dimmed.empty()) {
        const char dim = lowered_match(m.lowered[i], m.filter) ? 0 : 1;
        m.matched += (m.dimmed[i] ? 1 : 0) - (dim ? 1 : 0);
        m.dimmed[i] = dim;
      }
    }
  }
  m.doc = &doc;
  m.revision = doc.revision();
}

// Brings the cached verdicts up to the document and the filter: a new filter tests every device's
// lower-cased texts.
const ViewCaches::SearchMatches& search_matches(const Document& doc, std::string_view flt,
                                                ViewCaches& caches) {
  ViewCaches::SearchMatches& m = caches.search;
  if (flt.empty()) {
    m.filter.clear();
    m.dimmed.clear();
    m.matched = doc.nodes.size();
    return m;
  }
  update_lowered(doc, m);
  if (m.dimmed.empty() || m.filter != flt) {
    m.dimmed.assign(doc.nodes.size(), 0);
    m.matched = 0;
    for (std::size_t i = 0; i < doc.nodes.size(); ++i) {
      if (lowered_match(m.lowered[i], flt))
        ++m.matched;
      else
        m.dimmed[i] = 1;
    }
    m.filter = std::string(flt);
  }
  return m;
}

// Keeps `sorted` (ascending) holding `i` exactly when `in`.
void set_member(std::vector<std::uint32_t>& sorted, std::uint32_t i, bool in) {
  const auto at = std::lower_bound(sorted.begin(), sorted.end(), i);
  const bool there = at != sorted.end() && *at == i;
  if (in && !there) sorted.insert(at, i);
  if (!in && there) sorted.erase(at);
}

// What changed since the frame before, when it was of the same view: the records whose items must be
// built again, positions in any order and possibly repeated.
struct Changed {
  bool same_view = false;
  std::vector<std::uint32_t> cards, cables;
};

// The cables and cards that pass the culling tests, ascending. A frame of the same view as the one
// before tests again only the records that changed since, the cables whose routes were dropped and the
// selected cables; otherwise the blocks near the visible area are looked through.
Changed visible_records(const PaintContext& c, ViewCaches& caches, std::vector<std::uint32_t>& cables,
                        std::vector<std::uint32_t>& cards) {
  const Document& doc = c.doc;
  const EditorState& st = c.st;
  const CullIndex& cull = caches.cull;
  const auto& boxes = c.geo.cards().boxes;
  const auto cable_shows = [&](std::uint32_t i) {
    return cull.cable_may_show(i, c) &&
           (st.selected_conn == doc.connections.at_index(i).id || cull.route_may_show(i, c));
  };
  const auto card_shows = [&](std::uint32_t i) { return cull.card_may_show(i, boxes[i], c); };
  ViewCaches::Visible& v = caches.visible;
  const std::uint64_t epoch = c.geo.route_epoch();
  Changed changed;
  bool kept = v.doc == &doc && v.packs == cull.packs() && v.zoom == c.view.zoom && v.pan_x == c.view.pan_x &&
              v.pan_y == c.view.pan_y && v.w == c.visible.x2 && v.h == c.visible.y2 &&
              v.curved == st.curved_routing && c.geo.routes_dropped_since(v.route_epoch, changed.cables);
  Document::Changes ch;
  if (kept && v.revision != doc.revision()) {
    ch = doc.changes_since(v.revision);
    kept = !ch.all;
  }
  if (kept) {
    const PortCache& ports = c.geo.port_cache();
    for (std::int64_t id : ch.nodes) {
      const std::size_t i = c.geo.cards().index_of(doc, id);
      if (i == NO_INDEX) continue;
      changed.cards.push_back(static_cast<std::uint32_t>(i));
      set_member(v.cards, static_cast<std::uint32_t>(i), card_shows(static_cast<std::uint32_t>(i)));
      for (std::uint32_t ci : ports.cables_at(i)) changed.cables.push_back(ci);
    }
    for (std::int64_t id : ch.conns)
      if (const std::size_t ci = record_index(doc.connections, id); ci != NO_INDEX)
        changed.cables.push_back(static_cast<std::uint32_t>(ci));
    for (const auto& sel : {v.selected_conn, st.selected_conn})
      if (sel)
        if (const std::size_t ci = record_index(doc.connections, *sel); ci != NO_INDEX)
          changed.cables.push_back(static_cast<std::uint32_t>(ci));
    for (std::uint32_t ci : changed.cables) set_member(v.cables, ci, cable_shows(ci));
  } else {
    changed.cables.clear();
    cull.cables_near(c, v.cables);
    std::erase_if(v.cables, [&](std::uint32_t i) { return !cable_shows(i); });
    cull.cards_near(c, v.cards);
    std::erase_if(v.cards, [&](std::uint32_t i) { return !card_shows(i); });
  }
  changed.same_view = kept;
  v.doc = &doc;
  v.revision = doc.revision();
  v.packs = cull.packs();
  v.route_epoch = epoch;
  v.zoom = c.view.zoom, v.pan_x = c.view.pan_x, v.pan_y = c.view.pan_y, v.w = c.visible.x2,
  v.h = c.visible.y2;
  v.curved = st.curved_routing;
  v.selected_conn = st.selected_conn;
  cables = v.cables;
  cards = v.cards;
  return changed;
}

// Ids in exactly one of two sets.
std::vector<std::int64_t> either_not_both(const std::set<std::int64_t>& a, const std::set<std::int64_t>& b) {
  std::vector<std::int64_t> out;
  std::set_symmetric_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  return out;
}

// Whether the items the frame before drew for its records can be moved over; adds to `changed` what
// the selection, the locks and the theme changed since. The search's dimming is compared per record
// while drawing.
bool runs_reusable(const PaintContext& c, const Frame* reuse, Changed& changed) {
  const ViewCaches::Runs& old = c.caches.runs;
  const EditorState& st = c.st;
  if (!reuse || !c.cull || !changed.same_view || old.frame == 0 || old.frame != reuse->serial ||
      !(old.theme == st.theme))
    return false;
  const PortCache& ports = c.geo.port_cache();
  const auto card_of = [&](std::int64_t id) { return c.geo.cards().index_of(c.doc, id); };
  // A selected device has its border and its cables drawn wider.
  const auto device_and_cables = [&](std::int64_t id, bool card, bool its_cables) {
    const std::size_t i = card_of(id);
    if (i == NO_INDEX) return;
    if (card) changed.cards.push_back(static_cast<std::uint32_t>(i));
    if (its_cables)
      for (std::uint32_t ci : ports.cables_at(i)) changed.cables.push_back(ci);
  };
  if (old.selected_node != st.selected_node)
    for (const auto& id : {old.selected_node, st.selected_node})
      if (id) device_and_cables(*id, true, true);
  for (std::int64_t id : either_not_both(old.multi_selected, st.multi_selected))
    device_and_cables(id, false, true);
  for (std::int64_t id : either_not_both(old.locked_nodes, st.locked_nodes))
    device_and_cables(id, true, false);
  for (auto* list : {&changed.cards, &changed.cables}) {
    std::sort(list->begin(), list->end());
    list->erase(std::unique(list->begin(), list->end()), list->end());
  }
  return true;
}

// Draws the records of `indices` (ascending) into the frame, moving over the items of those the frame
// before drew alike; notes where each one's items begin. A record whose flag changed is drawn again,
// unless `restyle` can bring the items moved over to the new flag in place.
template <class Flag, class Restyle, class Draw>
void draw_runs(DisplayList& out, const std::vector<std::uint32_t>& indices,
               const std::vector<ViewCaches::Runs::Run>& old, std::size_t old_end, Frame* reuse,
               const std::vector<std::uint32_t>& changed, std::vector<ViewCaches::Runs::Run>& runs,
               std::size_t& moved_over, const Flag& flag_of, const Restyle& restyle, const Draw& draw) {
  runs.clear();
  runs.reserve(indices.size());
  // Records moved over one after another are moved in one go: the items of the frame before that
  // are still to come here, [from, to).
  std::size_t from = 0, to = 0;
  const auto move_pending = [&] {
    if (to > from) out.take(reuse->canvas, from, to), moved_over += to - from;
    from = to = 0;
  };
  std::size_t k = 0;
  for (std::uint32_t i : indices) {
    const char flag = flag_of(i);
    const auto begin = static_cast<std::uint32_t>(out.size() + (to - from));
    bool moved = false;
    if (reuse) {
      while (k < old.size() && old[k].index < i) ++k;
      if (k < old.size() && old[k].index == i && !std::binary_search(changed.begin(), changed.end(), i)) {
        const std::size_t end = k + 1 < old.size() ? old[k + 1].begin : old_end;
        if (old[k].flag == flag || (end > old[k].begin && restyle(i, reuse->canvas.item_at(old[k].begin)))) {
          if (old[k].begin != to) {
            move_pending();
            from = old[k].begin;
          }
          to = end;
          moved = true;
        }
      }
    }
    if (!moved) {
      move_pending();
      draw(i);
    }
    runs.push_back({i, begin, flag});
  }
  if (reuse) move_pending();
}

// From how many records to draw a frame's cables and cards are drawn in shares side by side.
constexpr std::size_t SIDE_BY_SIDE_FROM = 2048;
constexpr std::size_t RECORDS_A_SHARE = 512;

// Draws the cables and then the cards of `cables` and `cards` (positions, ascending) in shares on the
// frame threads, each into a list of its own, and appends the lists in order; notes the runs as
// draw_runs does. The texts a lane could not find laid out are laid out here afterwards, in list
// order. False, with nothing added, when the threads could not draw, or a card was placed by a text a
// lane had no layout for.
template <class CableFlag, class CardFlag, class DrawCable, class DrawCard>
bool draw_side_by_side(PaintContext& c, const std::vector<std::uint32_t>& cables,
                       const std::vector<std::uint32_t>& cards,
                       std::vector<ViewCaches::Runs::Run>& cable_runs,
                       std::vector<ViewCaches::Runs::Run>& card_runs, std::size_t& end_cables,
                       const CableFlag& cable_flag, const CardFlag& card_flag, const DrawCable& draw_cable,
                       const DrawCard& draw_card) {
  const std::size_t records = cables.size() + cards.size();
  const int n = static_cast<int>(std::clamp<std::size_t>(records / RECORDS_A_SHARE, 1, frame_threads()));
  if (n < 2) return false;
  // Routes are worked out before: a share only reads them.
  for (std::uint32_t i : cables) c.geo.route_at(i);
  struct Share {
    DisplayList out;
    TextLayouter::Lane lane;
    std::vector<ViewCaches::Runs::Run> runs;
  };
  std::vector<Share> shares(2 * static_cast<std::size_t>(n));
  std::mutex shared;
  const auto slice = [&](const std::vector<std::uint32_t>& all, int k) {
    return std::pair{all.size() * static_cast<std::size_t>(k) / n,
                     all.size() * static_cast<std::size_t>(k + 1) / n};
  };
  const Geometry::SharedReads reading(c.geo);
  const bool drawn = FrameWorkers::get().run(n, [&](int k) {
    for (int part = 0; part < 2; ++part) {
      Share& sh = shares[static_cast<std::size_t>(part * n + k)];
      PaintContext pc{c.doc, c.geo, c.st, c.view, c.pal, c.caches, sh.out, c.visible, c.cull};
      pc.lane = &sh.lane;
      pc.shared = &shared;
      const auto& all = part == 0 ? cables : cards;
      const auto [from, to] = slice(all, k);
      sh.runs.reserve(to - from);
      for (std::size_t j = from; j < to; ++j) {
        const std::uint32_t i = all[j];
        sh.runs.push_back(
            {i, static_cast<std::uint32_t>(sh.out.size()), part == 0 ? cable_flag(i) : card_flag(i)});
        part == 0 ? draw_cable(pc, i) : draw_card(pc, i);
      }
    }
  });
  if (!drawn) return false;
  for (const Share& sh : shares)
    if (sh.lane.needs_ui_thread) return false;
  std::vector<TextLayouter::Lane*> lanes;
  const std::size_t first = c.out.size();
  for (std::size_t p = 0; p < shares.size(); ++p) {
    Share& sh = shares[p];
    if (p == static_cast<std::size_t>(n)) end_cables = c.out.size();
    auto& runs = p < static_cast<std::size_t>(n) ? cable_runs : card_runs;
    const auto base = static_cast<std::uint32_t>(c.out.size());
    for (auto r : sh.runs) runs.push_back({r.index, r.begin + base, r.flag});
    c.out.take(sh.out, 0, sh.out.size());
    sh.out = DisplayList();
    lanes.push_back(&sh.lane);
  }
  c.caches.texts.join(std::move(lanes));
  for (std::size_t k = first; k < c.out.size(); ++k)
    if (auto* t = std::get_if<TextItem>(&c.out.item_at(k)); t && !t->layout)
      t->layout = c.caches.texts.layout(t->text, t->font, t->wrap);
  return true;
}

}  // namespace

void prepare_search(const Document& doc, ViewCaches& caches) {
  update_lowered(doc, caches.search);
}

Frame build_frame(const Document& doc, const Geometry& geo, const EditorState& st, ViewCaches& caches,
                  CanvasSize size, bool cull, Frame* reuse, FrameOptions options) {
  Frame frame;
  frame.serial = ++caches.frames_built;
  // The automatic cable ends are brought up to date before anything is drawn.
  geo.port_cache();
  frame.retired_texts = caches.texts.next_frame();

  const double w = size.w > 0 ? size.w : 1440, h = size.h > 0 ? size.h : 900;
  PaintContext c{doc, geo, st, st.view, Palette::of(st.theme), caches, frame.canvas, PixelBox{0, 0, w, h},
                 cull};
  const auto& boxes = geo.cards().boxes;

  // Cables and cards that cannot reach the visible area are left out before any route is asked for:
  // only the blocks of records near the visible area are looked at.
  std::vector<std::uint32_t> cables, cards;
  Changed changed;
  std::size_t moved_over = 0;
  if (cull) {
    caches.cull.update(doc, geo, st.view.zoom);
    changed = visible_records(c, caches, cables, cards);
    const std::vector<char> hidden = covered_cards(doc, boxes, cards, st);
    std::size_t k = 0;
    std::erase_if(cards, [&](std::uint32_t) { return hidden[k++] != 0; });
    if (!runs_reusable(c, reuse, changed)) reuse = nullptr;
    // Storage handed over is filled if it suits the size. Growing the list while moving items over
    // would touch fresh memory for all of them.
    std::size_t want = cards.size() * 8 + cables.size() * 4 + 256;
    if (reuse) want = std::max(want, room_after(reuse->canvas.size()));
    if (room_suits(caches.spare_items.capacity(), want))
      frame.canvas.adopt_storage(std::move(caches.spare_items));
    caches.spare_items = std::vector<DrawItem>();
    frame.canvas.reserve(want);
  } else {
    reuse = nullptr;
    frame.canvas.reserve(doc.nodes.size() * 8 + doc.connections.size() * 4 + 256);
  }
  ViewCaches::Runs& runs = caches.runs;
  draw_grid(c, size.w, size.h);

  const std::string flt = search_filter(st.filter_text);
  const ViewCaches::SearchMatches& search = search_matches(doc, flt, caches);
  const std::vector<char>& dimmed = search.dimmed;
  frame.search_info = search_hit_text(search.matched, !flt.empty());

  for (const auto& z : doc.zones) draw_zone(c, z);
  for (const auto& tb : doc.textboxes) draw_textbox(c, tb);
  for (const auto& img : doc.canvas_images) draw_canvas_image(c, img);
  if (cull) {
    const CullIndex& ci = caches.cull;
    std::vector<ViewCaches::Runs::Run> cable_runs, card_runs;
    // Asked for every visible cable, also those moved over: without a search it reads no record, as
    // the visible cables of a large project lie scattered in memory.
    const auto cable_flag = [&](std::uint32_t i) -> char {
      if (dimmed.empty()) return 0;
      const std::size_t si = ci.cable_src(i), di = ci.cable_dst(i);
      return si != NO_INDEX && di != NO_INDEX && dimmed[si] && dimmed[di];
    };
    const auto card_flag = [&](std::uint32_t i) -> char { return !dimmed.empty() && dimmed[i]; };
    const auto draw_cable = [&](PaintContext& pc, std::uint32_t i) {
      draw_connection(pc, doc.connections.at_index(i), i, dimmed, ci.cable_src(i), ci.cable_dst(i));
    };
    const auto draw_card = [&](PaintContext& pc, std::uint32_t i) {
      draw_node(pc, doc.nodes.at_index(i), boxes[i], !dimmed.empty() && dimmed[i]);
    };
    std::size_t end_cables = 0;
    if (!reuse && cables.size() + cards.size() >= SIDE_BY_SIDE_FROM) make_card_fonts(c);
    if (!reuse && cables.size() + cards.size() >= SIDE_BY_SIDE_FROM &&
        draw_side_by_side(c, cables, cards, cable_runs, card_runs, end_cables, cable_flag, card_flag,
                          draw_cable, draw_card)) {
      frame.drawn_in_shares = cables.size() + cards.size();
    } else {
      draw_runs(
          frame.canvas, cables, runs.cables, runs.end_cables, reuse, changed.cables, cable_runs, moved_over,
          cable_flag,
          [](std::uint32_t, DrawItem&) { return false; },  // a cable is either drawn whole or left out
          [&](std::uint32_t i) { draw_cable(c, i); });
      end_cables = frame.canvas.size();
      draw_runs(
          frame.canvas, cards, runs.cards, runs.end_cards, reuse, changed.cards, card_runs, moved_over,
          card_flag,
          [&](std::uint32_t i, DrawItem& first) {
            // Dimming changes a card's body alone.
            if (!std::holds_alternative<RoundRectItem>(first)) return false;
            first = card_body(c, doc.nodes.at_index(i), boxes[i], !dimmed.empty() && dimmed[i]);
            return true;
          },
          [&](std::uint32_t i) { draw_card(c, i); });
    }
    runs.cables = std::move(cable_runs);
    runs.cards = std::move(card_runs);
    runs.end_cables = end_cables;
    runs.end_cards = frame.canvas.size();
    runs.frame = frame.serial;
    runs.theme = st.theme;
    runs.selected_node = st.selected_node;
    runs.multi_selected = st.multi_selected;
    runs.locked_nodes = st.locked_nodes;
  } else {
    runs = {};
    for (std::size_t i = 0; i < doc.connections.size(); ++i)
      draw_connection(c, doc.connections.at_index(i), i, dimmed);
    for (std::size_t i = 0; i < doc.nodes.size(); ++i)
      draw_node(c, doc.nodes.at_index(i), boxes[i], !dimmed.empty() && dimmed[i]);
  }
  // What was not moved over goes now when it is much, so that two whole lists are never alive at once;
  // else with the frame before, once this one is on the screen. The emptied list keeps its storage
  // for a later frame.
  if (reuse) {
    if (moved_over * 2 < reuse->canvas.size()) reuse->canvas.clear();
    caches.texts.moved_over();
  }
  draw_overlays(c);

  frame.minimap = build_minimap(doc, geo, st, caches, size.w, size.h, options.minimap);
  return frame;
}

}  // namespace kolvera

/*
 * Builds the overview map as two lists: a content of zones, cables and cards in map pixels, kept
 * in the caches, and a small overlay with the view rectangle and caption, made anew for each
 * frame. The extent of devices and zones gives the transform, and the transform places each item.
 * When the model or the selection changes, build_minimap first tries to carry the extent and the
 * list forward from the recorded changes and falls back to a full walk and a full build. The key,
 * places and generation in the caches describe the kept content and must change together with it.
 */
#include "view/minimap.h"

#include <algorithm>
#include <cmath>

namespace kolvera {

namespace {

using namespace fixed_colors;

constexpr std::size_t NO_EDGE = ViewCaches::MinimapPlaces::NO_EDGE;

// Bounding box in world coordinates that also remembers who set each side, so that a later move
// can tell whether the box might shrink.
struct Extent {
  double min_x = 0, max_x = 0, min_y = 0, max_y = 0;
  bool any = false;
  // The device (position) that gives each edge: left, right, top, bottom; NO_EDGE for a zone.
  std::size_t edge[4] = {NO_EDGE, NO_EDGE, NO_EDGE, NO_EDGE};
  // Accepts corners in either order. On a tie the earlier item keeps the edge, because the
  // comparisons are strict; the first item sets all four sides.
  void add(double x1, double x2, double y1, double y2, std::size_t at = NO_EDGE) {
    const double lo_x = std::min(x1, x2), hi_x = std::max(x1, x2), lo_y = std::min(y1, y2),
                 hi_y = std::max(y1, y2);
    if (!any || lo_x < min_x) min_x = lo_x, edge[0] = at;
    if (!any || hi_x > max_x) max_x = hi_x, edge[1] = at;
    if (!any || lo_y < min_y) min_y = lo_y, edge[2] = at;
    if (!any || hi_y > max_y) max_y = hi_y, edge[3] = at;
    any = true;
  }
  void add(const CardBox& b, std::size_t at) { add(b.x, b.x + b.w, b.y, b.y + b.h, at); }
};

// Devices are added with their position, zones without one, so an edge held by a zone is NO_EDGE
// and matches no moved device.
Extent world_extent(const Document& doc, const Geometry& geo) {
  Extent e;
  const auto& boxes = geo.cards().boxes;
  for (std::size_t i = 0; i < boxes.size(); ++i) e.add(boxes[i], i);
  for (const auto& z : doc.zones)
    e.add(z.x.value(), z.x.value() + z.w.value(), z.y.value(), z.y.value() + z.h.value());
  return e;
}

// Fits the extent into the map with 8 pixels of margin, with one scale for both axes. For a 216 ×
// 166 map and a world of 2000 × 1000 starting at x = -100, sc is min(0.1, 0.15) = 0.1 and ox is 8
// + 10 = 18, which puts the left edge at pixel 8. Spare room ends up on the right or at the
// bottom.
std::optional<MinimapTransform> transform_of(const Extent& e, int mm_w, int mm_h) {
  if (!e.any) return std::nullopt;
  // At least 1 each, so an extent without width or height does not divide by zero.
  const double world_w = std::max(e.max_x - e.min_x, 1.0), world_h = std::max(e.max_y - e.min_y, 1.0);
  MinimapTransform t;
  t.sc = std::min((mm_w - 16) / world_w, (mm_h - 16) / world_h);
  t.ox = 8 - e.min_x * t.sc;
  t.oy = 8 - e.min_y * t.sc;
  return t;
}

// The extent after the single changes `ch` to the model the kept one was taken of, without a walk over
// every device: the moved devices' boxes widen it. None when it must be taken anew: a device that
// gives an edge moved, or a zone changed.
std::optional<Extent> extent_after(const Document& doc, const Geometry& geo,
                                   const ViewCaches::MinimapPlaces& places, const Document::Changes& ch) {
  // The kept edges are device positions, which mean nothing once the number of devices differs.
  if (ch.all || ch.annotations || places.cards != doc.nodes.size()) return std::nullopt;
  Extent e;
  e.min_x = places.min_x, e.max_x = places.max_x, e.min_y = places.min_y, e.max_y = places.max_y;
  std::copy(std::begin(places.edge), std::end(places.edge), std::begin(e.edge));
  e.any = true;
  const CardBoxes& cards = geo.cards();
  std::vector<std::size_t> moved;
  for (std::int64_t id : ch.nodes) {
    // If the device on an edge moves inward, the next one in line is known only after a full walk.
    // A device inside the box can move freely: it can widen the box but not shrink it.
    const std::size_t i = cards.index_of(doc, id);
    if (i == NO_INDEX || std::find(std::begin(e.edge), std::end(e.edge), i) != std::end(e.edge))
      return std::nullopt;
    moved.push_back(i);
  }
  // Added in a second pass, because add() overwrites the edges that each moved device must first
  // be tested against.
  for (std::size_t i : moved) e.add(cards.boxes[i], i);
  return e;
}

void keep_extent(ViewCaches::MinimapPlaces& places, const Extent& e) {
  places.min_x = e.min_x, places.max_x = e.max_x, places.min_y = e.min_y, places.max_y = e.max_y;
  std::copy(std::begin(e.edge), std::end(e.edge), std::begin(places.edge));
}

// Keeps a card visible at small scales: a box 180 wide at a scale of 0.01 would be 1.8 pixels and
// is widened to 2, to the right and downwards from its upper left corner.
PixelBox card_rect(const MinimapTransform& t, const CardBox& b) {
  double x1 = t.mx(b.x), y1 = t.my(b.y), x2 = t.mx(b.x + b.w), y2 = t.my(b.y + b.h);
  if (x2 - x1 < 2) x2 = x1 + 2;
  if (y2 - y1 < 2) y2 = y1 + 2;
  return PixelBox{x1, y1, x2, y2};
}

Pt centre(const CardBox& b, const MinimapTransform& t) {
  return Pt{t.mx(b.centre_x()), t.my(b.centre_y())};
}

LineItem cable_line(const CardBox& a, const CardBox& b, const MinimapTransform& t, Color colour) {
  return LineItem{centre(a, t), centre(b, t), Stroke{colour, 1}};
}

RectItem card_item(const Node& n, const CardBox& b, const MinimapTransform& t, const Palette& pal,
                   bool selected) {
  const Color outline =
      n.border_color.empty() ? pal.NODE_BORD : Color::parse_or(n.border_color, pal.NODE_BORD);
  const PixelBox r = card_rect(t, b);
  return RectItem{
      {r.x1, r.y1}, {r.x2, r.y2}, selected ? MINIMAP_SELECTED : pal.NODE_FILL, Stroke{outline, 1}};
}

// Lays the list out as zones, then cables, then cards, and records in the places where each cable
// and card went, which patch_content relies on. The boxes must be in the order of doc.nodes, since
// both are read with the same index.
void build_content(const Document& doc, const Geometry& geo, const EditorState& st, const MinimapTransform& t,
                   ViewCaches& caches) {
  auto list = std::make_shared<DisplayList>();
  ViewCaches::MinimapPlaces& places = caches.minimap_places;
  places.sc = t.sc, places.ox = t.ox, places.oy = t.oy;
  list->background = MINIMAP_BG;
  list->reserve(doc.zones.size() + doc.connections.size() + doc.nodes.size());
  for (const auto& z : doc.zones) {
    const double x = z.x.value(), y = z.y.value();
    list->add(RectItem{{t.mx(x), t.my(y)},
                       {t.mx(x + z.w.value()), t.my(y + z.h.value())},
                       Color::none(),
                       Stroke{Color::parse_or(z.color, ZONE_PREVIEW), 1}});
  }
  const CardBoxes& cards = geo.cards();
  const auto& boxes = cards.boxes;
  // A cable with an end that has no device gets no item and stays at NONE, so its item cannot be
  // computed from its position and is looked up here.
  places.cable_items.assign(doc.connections.size(), ViewCaches::MinimapPlaces::NONE);
  // Cables come in a few types: each type's colour is parsed once.
  const CableType* last_type = nullptr;
  Color colour = ORANGE;
  for (std::size_t ci = 0; ci < doc.connections.size(); ++ci) {
    const Connection& conn = doc.connections.at_index(ci);
    const std::size_t si = cards.index_of(doc, conn.src_id), di = cards.index_of(doc, conn.dst_id);
    if (si == NO_INDEX || di == NO_INDEX) continue;
    const CableType& type = cable_style(conn.cable_type);
    if (&type != last_type) colour = Color::parse_or(type.color, ORANGE), last_type = &type;
    places.cable_items[ci] = static_cast<std::uint32_t>(list->size());
    list->add(cable_line(boxes[si], boxes[di], t, colour));
  }
  const Palette pal = Palette::of(st.theme);
  // Cards follow without gaps, so device i is always item first_card + i.
  places.first_card = list->size();
  places.cards = doc.nodes.size();
  for (std::size_t i = 0; i < doc.nodes.size(); ++i) {
    const Node& n = doc.nodes.at_index(i);
    list->add(card_item(n, boxes[i], t, pal, st.selected_node && *st.selected_node == n.id));
  }
  caches.minimap_content = std::move(list);
}

// Brings the content up to the single changes `ch` and to the selected device in place of `old_sel`: the
// touched devices, their cables and the two selected cards are drawn again. False when the whole map
// must be built again.
bool patch_content(const Document& doc, const Geometry& geo, const EditorState& st, const MinimapTransform& t,
                   ViewCaches& caches, const Document::Changes& ch, std::optional<std::int64_t> old_sel,
                   std::vector<std::uint32_t>& replaced) {
  // The list holds finished map pixels, so the slightest change of scale or offset moves all items
  // and rules out a patch; hence the exact comparison. A device dragged past the left edge, for
  // example, changes ox.
  ViewCaches::MinimapPlaces& places = caches.minimap_places;
  // Zones are part of the map: an annotation change draws it anew.
  if (ch.all || ch.annotations || places.sc != t.sc || places.ox != t.ox || places.oy != t.oy ||
      places.cards != doc.nodes.size() || places.cable_items.size() != doc.connections.size())
    return false;
  const CardBoxes& cards = geo.cards();
  const PortCache& ports = geo.port_cache();
  std::vector<std::size_t> devices, cables;
  // A moved device takes its cables along, as their lines end at its centre, even when the cables
  // themselves are not among the changes.
  for (std::int64_t id : ch.nodes) {
    const std::size_t i = cards.index_of(doc, id);
    if (i == NO_INDEX) return false;
    devices.push_back(i);
    for (std::uint32_t ci : ports.cables_at(i)) cables.push_back(ci);
  }
  for (std::int64_t id : ch.conns) {
    const std::size_t ci = record_index(doc.connections, id);
    if (ci == NO_INDEX) return false;
    cables.push_back(ci);
  }
  // Both the card losing the highlight and the one gaining it are redrawn. A selected id that no
  // longer has a device is skipped rather than forcing a full build.
  if (old_sel != st.selected_node)
    for (const auto& sel : {old_sel, st.selected_node})
      if (sel)
        if (std::size_t i = cards.index_of(doc, *sel); i != NO_INDEX) devices.push_back(i);
  // Duplicates are normal: a cable between two moved devices is collected from both ends.
  std::sort(devices.begin(), devices.end());
  devices.erase(std::unique(devices.begin(), devices.end()), devices.end());
  std::sort(cables.begin(), cables.end());
  cables.erase(std::unique(cables.begin(), cables.end()), cables.end());

  // Changed in place, also while an older frame still holds it (see MinimapFrame): copying the whole
  // list would cost more than the rest of a drag step.
  const auto list = std::const_pointer_cast<DisplayList>(caches.minimap_content);
  // The tests that can return false all lie before this point, so the list is not left half
  // changed.
  const Palette pal = Palette::of(st.theme);
  for (std::size_t ci : cables) {
    const std::uint32_t item = places.cable_items[ci];
    if (item == ViewCaches::MinimapPlaces::NONE) continue;
    const Connection& conn = doc.connections.at_index(ci);
    replaced.push_back(item);
    list->item_at(item) = cable_line(cards.boxes[ports.src_index(ci)], cards.boxes[ports.dst_index(ci)], t,
                                     Color::parse_or(cable_style(conn.cable_type).color, ORANGE));
  }
  for (std::size_t i : devices) {
    const Node& n = doc.nodes.at_index(i);
    replaced.push_back(static_cast<std::uint32_t>(places.first_card + i));
    list->item_at(places.first_card + i) =
        card_item(n, cards.boxes[i], t, pal, st.selected_node && *st.selected_node == n.id);
  }
  return true;
}

}  // namespace

std::optional<MinimapTransform> minimap_transform(const Document& doc, const Geometry& geo, int mm_w,
                                                  int mm_h) {
  return transform_of(world_extent(doc, geo), mm_w, mm_h);
}

// Solves for the pan that puts the world point under (px, py) at the canvas centre, leaving the
// zoom alone. With a canvas 1000 wide, zoom 2 and world x 300, pan_x is 500 - 600 = -100.
ViewState minimap_pan(const MinimapTransform& t, double px, double py, int canvas_w, int canvas_h,
                      ViewState view) {
  const double cw = canvas_w > 0 ? canvas_w : 1, ch = canvas_h > 0 ? canvas_h : 1;
  view.pan_x = cw / 2 - t.world_x(px) * view.zoom;
  view.pan_y = ch / 2 - t.world_y(py) * view.zoom;
  return view;
}

// Derives the transform from the model itself, with a walk over devices and zones, and gives
// nothing when there are neither.
std::optional<ViewState> minimap_click(const Document& doc, const Geometry& geo, const ViewState& view,
                                       double px, double py, int canvas_w, int canvas_h) {
  const auto t = minimap_transform(doc, geo);
  if (!t) return std::nullopt;
  return minimap_pan(*t, px, py, canvas_w, canvas_h, view);
}

// A canvas under 10 pixels on either side gets the default placement. Otherwise the map sits 8
// pixels from the right and bottom borders.
MinimapPlacement place_minimap(int canvas_w, int canvas_h, bool visible) {
  MinimapPlacement p;
  if (canvas_w < 10 || canvas_h < 10) return p;
  p.placed = true;
  p.map_shown = visible;
  p.map_x = canvas_w - (MINIMAP_W + 8);
  p.map_y = canvas_h - (MINIMAP_H + 8);
  // The button lines up with the map's left edge, or moves towards the canvas corner when the map
  // is hidden. Its height, 18 pixels above the map's top, is the same in both cases.
  p.button_x = visible ? canvas_w - (MINIMAP_W + 8) : canvas_w - 30;
  p.button_y = canvas_h - (MINIMAP_H + 26);
  return p;
}

const char* minimap_toggle_text(bool visible) {
  return visible ? "⊟" : "⊞";
}

MinimapFrame build_minimap(const Document& doc, const Geometry& geo, const EditorState& st,
                           ViewCaches& caches, int canvas_w, int canvas_h, MinimapOptions options) {
  MinimapFrame f;
  // Nothing has been built yet and the caller can wait, so a blank map goes out marked as behind.
  // The key stays unset: the next call without may_wait then does the full build.
  if (options.may_wait && !caches.minimap_key) {
    auto blank = std::make_shared<DisplayList>();
    blank->background = MINIMAP_BG;
    f.content = std::move(blank);
    f.generation = ++caches.minimap_generation;
    caches.minimap_content.reset();
    f.behind = true;
    return f;
  }
  // The view is not part of the key, so panning and zooming reuse the content and change just the
  // overlay.
  const ViewCaches::MinimapKey key{&doc, doc.revision(), st.theme, st.selected_node};
  const ViewCaches::MinimapPlaces& places = caches.minimap_places;
  const bool current = caches.minimap_content && caches.minimap_key == key;
  // While a gesture changes the model, the map stays as it was painted, with its own transform.
  const bool lag = !current && options.may_lag && caches.minimap_content && caches.minimap_key &&
                   caches.minimap_key->same_but_model_and_selection(key) && places.cards == doc.nodes.size();
  // Lagging needs an unchanged number of devices, so adding or deleting one is not held back.
  f.behind = lag;
  // Its transform is that of the content while the content is up to date, found without a walk over
  // every device; after a move of a few devices, from the extent the content was built with.
  const bool follows = !current && !lag && caches.minimap_content && caches.minimap_key &&
                       caches.minimap_key->same_but_model_and_selection(key);
  Document::Changes changes;
  if (follows)
    changes = doc.changes_since(caches.minimap_key->revision);
  else
    changes.all = true;
  std::optional<Extent> extent;
  // The extent is found just when the content is to be renewed; the branches below that read it
  // run under the same condition.
  if (!current && !lag) {
    extent = follows ? extent_after(doc, geo, places, changes) : std::nullopt;
    if (!extent) extent = world_extent(doc, geo);
  }
  const std::optional<MinimapTransform> t =
      current || lag ? std::optional<MinimapTransform>(MinimapTransform{places.sc, places.ox, places.oy})
                     : transform_of(*extent, MM_W, MM_H);
  // There is neither a device nor a zone. Dropping key and content makes the first build after
  // this a whole one.
  if (!t) {
    auto empty = std::make_shared<DisplayList>();
    empty->background = MINIMAP_BG;
    f.content = std::move(empty);
    f.generation = ++caches.minimap_generation;
    caches.minimap_key.reset();
    caches.minimap_content.reset();
    TextItem leer;
    leer.at = {MM_W / 2, MM_H / 2};
    leer.text = "(leer)";
    leer.font = {8, false, false};
    leer.anchor = Anchor::Center;
    leer.fill = MINIMAP_TEXT;
    leer.layout = caches.texts.layout(leer.text, leer.font, 0);
    f.overlay.add(std::move(leer));
    return f;
  }

  if (!current && !lag) {
    // Repainting only the part of the map that changed drew other pixels than a whole repaint at the
    // part's edges: the content is brought forward in place but always painted whole.
    auto replaced = std::make_shared<std::vector<std::uint32_t>>();
    // The key still holds the selection the content was drawn with, so it must be read before the
    // new key replaces it.
    const bool patched = follows && patch_content(doc, geo, st, *t, caches, changes,
                                                  caches.minimap_key->selected_node, *replaced);
    if (!patched) build_content(doc, geo, st, *t, caches);
    // Needed after a patch too: a device can widen the extent on the axis with spare room, which
    // leaves the transform as it was.
    keep_extent(caches.minimap_places, *extent);
    caches.minimap_key = key;
    if (patched) {
      std::sort(replaced->begin(), replaced->end());
      replaced->erase(std::unique(replaced->begin(), replaced->end()), replaced->end());
      caches.minimap_changed = std::move(replaced);
      // Taken before the generation is raised: with generation 7 kept and 8 made now, the list
      // names the items that differ between 7 and 8.
      caches.minimap_changed_since = caches.minimap_generation;
    } else {
      // After a full build no list of single items applies, and the one from an earlier patch must
      // not go out with the new content.
      caches.minimap_changed.reset();
    }
    ++caches.minimap_generation;
  }
  f.content = caches.minimap_content;
  f.generation = caches.minimap_generation;
  f.changed_items = caches.minimap_changed;
  f.changed_since = caches.minimap_changed_since;

  // A canvas without a size counts as 1 × 1, so the rectangle keeps an extent.
  const double cw = canvas_w > 0 ? canvas_w : 1, ch = canvas_h > 0 ? canvas_h : 1;
  const ViewState& v = st.view;
  // The canvas corners go from pixels to world and on to map pixels. While the map lags, t is the
  // transform it was painted with, so the rectangle still fits the picture beneath it.
  f.overlay.add(RectItem{{t->mx(wx(v, 0)), t->my(wy(v, 0))},
                         {t->mx(wx(v, cw)), t->my(wy(v, ch))},
                         Color::none(),
                         Stroke{OVERLAY, 1, Dash{3, 2}}});
  TextItem caption;
  caption.at = {4, 4};
  caption.text = "Übersicht";
  caption.font = {7, false, false};
  caption.anchor = Anchor::NW;
  caption.fill = MINIMAP_TEXT;
  caption.layout = caches.texts.layout(caption.text, caption.font, 0);
  f.overlay.add(std::move(caption));
  return f;
}

}  // namespace kolvera

#pragma once
// What every painter of a frame gets: the model, its geometry, the editor state, the parsed theme, the
// caches that outlive the frame and the list being built. Painters read the model and the geometry
// and change neither; they only add items to `out` (and fill the caches).
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "geometry/constants.h"
#include "geometry/geometry.h"
#include "model/document.h"
#include "view/cull_index.h"
#include "view/display_list.h"
#include "view/editor_state.h"
#include "view/image_cache.h"
#include "view/text_layout.h"

namespace kolvera {

// The current theme colour set, parsed once per frame; a colour that cannot be read takes the dark one.
struct Palette {
  Color BG, GRID, NODE_FILL, NODE_BORD, TEXT, MUTED, SEL, SEP, NODE_SEP, NOTE, IP, PATCH_TXT, BADGE_TXT;
  static Palette of(const ThemeColors& theme);
};

// Fixed colours of the canvas, the same in both themes.
namespace fixed_colors {
inline constexpr Color WHITE = Color::of(0xffffff);
inline constexpr Color ORANGE = Color::of(0xf4a261);       // outgoing patch badge, bridges, comments
inline constexpr Color GREEN = Color::of(0x52b788);        // incoming patch badge
inline constexpr Color HANDLE_GREY = Color::of(0x374151);  // automatic cable end; category badge
inline constexpr Color DIM_BORDER = Color::of(0x2a3a4a);
inline constexpr Color DIM_FILL = Color::of(0x182030);
inline constexpr Color BADGE_TEXT = Color::of(0x94a3b8);
inline constexpr Color OVERLAY = Color::of(0xfacc15);  // multi-selection frames, rubber band
inline constexpr Color ZONE_PREVIEW = Color::of(0x4fa3f7);
inline constexpr Color PICTURE_SEL = Color::of(0xe94560);
inline constexpr Color STATUS_DEFAULT = Color::of(0x22c55e);
inline constexpr Color MINIMAP_BG = Color::of(0x0a1020);
inline constexpr Color MINIMAP_TEXT = Color::of(0x374151);
inline constexpr Color MINIMAP_SELECTED = Color::of(0x1d4ed8);
}  // namespace fixed_colors

// Caches of the diagram view that survive frames. One per canvas, owned by the main window.
struct ViewCaches {
  IconCache icons;
  PictureCache pictures;
  TextLayouter texts;
  CullIndex cull;

  // The search's verdict on every device, kept while the filter and the devices stay: a keystroke
  // compares the filter with texts lower-cased once per change of a device.
  struct SearchMatches {
    const Document* doc = nullptr;
    std::uint64_t revision = 0;
    std::string filter;
    struct Lowered {
      std::string text;                   // name, building, room and IP, lower-cased, one after the other
      std::array<std::size_t, 4> ends{};  // where each ends in `text`
    };
    std::vector<Lowered> lowered;  // by device position
    std::vector<char> dimmed;      // by device position; empty without a search
    std::size_t matched = 0;
  };
  SearchMatches search;

  // The devices and cables that passed the culling tests in the latest frame, and what that frame was
  // drawn for: a frame of the same view tests again only what changed since.
  struct Visible {
    const Document* doc = nullptr;
    std::uint64_t revision = 0, packs = 0, route_epoch = 0;
    double zoom = 0, pan_x = 0, pan_y = 0, w = 0, h = 0;
    bool curved = false;
    std::optional<std::int64_t> selected_conn;
    std::vector<std::uint32_t> cables, cards;  // positions, ascending
  };
  Visible visible;

  // Where the items of each device and cable lie in the latest frame, and what they were drawn with
  // beside the view, so that the next frame of the same view moves those of unchanged records over.
  struct Runs {
    std::uint64_t frame = 0;  // the serial of that frame; 0: none
    struct Run {
      std::uint32_t index;  // the record's position
      std::uint32_t begin;  // its first item
      char flag;            // a device: dimmed; a cable: left out by the search
    };
    std::vector<Run> cables, cards;             // ascending by position
    std::size_t end_cables = 0, end_cards = 0;  // where the last cable's and device's items end
    ThemeColors theme;
    std::optional<std::int64_t> selected_node;
    std::set<std::int64_t> multi_selected, locked_nodes;
  };
  Runs runs;
  std::uint64_t frames_built = 0;
  // Storage for the next frame's list, handed over by the canvas (build_frame takes it).
  std::vector<DrawItem> spare_items;

  // The overview map's model layer, rebuilt only when the model, the theme or the selected device change.
  std::shared_ptr<const DisplayList> minimap_content;
  std::uint64_t minimap_generation = 0;  // raised whenever minimap_content is rebuilt
  // The items the latest change replaced in minimap_content, brought forward from generation
  // minimap_changed_since; null after it was built whole.
  std::shared_ptr<const std::vector<std::uint32_t>> minimap_changed;
  std::uint64_t minimap_changed_since = 0;
  struct MinimapKey {
    const Document* doc = nullptr;
    std::uint64_t revision = 0;
    ThemeColors theme;
    std::optional<std::int64_t> selected_node;
    bool operator==(const MinimapKey&) const = default;
    bool same_but_model_and_selection(const MinimapKey& o) const { return doc == o.doc && theme == o.theme; }
  };
  std::optional<MinimapKey> minimap_key;
  // Of the latest content: the transform and which list item draws each device and cable, so an edit of
  // a few records replaces only their items.
  struct MinimapPlaces {
    static constexpr std::uint32_t NONE = 0xFFFFFFFF;
    double sc = 0, ox = 0, oy = 0;
    std::size_t cards = 0;                   // devices drawn, one item each, by position
    std::size_t first_card = 0;              // the list item of the first device
    std::vector<std::uint32_t> cable_items;  // the list item of each cable, NONE when it is not drawn
    // The world extent of the devices and zones the transform fits (world units), and the device
    // (position) that gives each of its edges, left, right, top, bottom; NO_EDGE where a zone gives it.
    // A move of other devices only widens it.
    static constexpr std::size_t NO_EDGE = static_cast<std::size_t>(-1);
    double min_x = 0, max_x = 0, min_y = 0, max_y = 0;
    std::size_t edge[4] = {NO_EDGE, NO_EDGE, NO_EDGE, NO_EDGE};
  };
  MinimapPlaces minimap_places;

  // A project was loaded or started anew (the document replaced): pictures and icons are decoded afresh.
  void document_replaced() {
    pictures.clear();
    icons.clear();
    minimap_key.reset();
    cull.reset();
    search = {};
    visible = {};
    runs = {};
  }
};

struct PaintContext {
  const Document& doc;
  const Geometry& geo;
  const EditorState& st;
  const ViewState& view;
  Palette pal;
  ViewCaches& caches;
  DisplayList& out;
  PixelBox visible;  // the canvas area, canvas pixels
  bool cull = true;  // leave out objects that cannot reach the visible area
  // Set while shares of a frame are drawn side by side: this share's texts, and the lock under which
  // the other caches are asked. A text the lane leaves to the user-interface thread has no layout yet.
  TextLayouter::Lane* lane = nullptr;
  std::mutex* shared = nullptr;

  double z() const { return view.zoom; }
  double cx(double wx) const { return kolvera::cx(view, wx); }
  double cy(double wy) const { return kolvera::cy(view, wy); }
  // A text item laid out for drawing.
  TextItem& text(Pt at, std::string text, FontSpec font, Anchor anchor, Color fill, double wrap = 0,
                 std::string tag = {});
};

}  // namespace kolvera

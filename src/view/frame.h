#pragma once
// The full redraw: one frame of the drawing canvas and of the overview map, built from the document, its
// geometry and the editor state, in the fixed layer order grid, zones, notes, pictures, cables,
// devices, then the overlays of the selection and the tools. Building changes neither the model nor
// the state; only the caches are filled.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "view/minimap.h"
#include "view/paint_context.h"

namespace kolvera {

// The canvas widget's current size in pixels; 0 while it is not laid out.
struct CanvasSize {
  int w = 0, h = 0;
};

// What a frame may leave for later.
struct FrameOptions {
  MinimapOptions minimap;
};

struct Frame {
  std::uint64_t serial = 0;  // which frame of its caches it is
  DisplayList canvas;
  std::string search_info;  // the text of the hit label beside the search entry
  MinimapFrame minimap;     // minimap.behind: the map is to catch up once the input pauses
  // Text layouts no frame uses any more, freed with this frame, after the next one is on the screen:
  // freeing tens of thousands of them cost several milliseconds of a zoom step.
  std::shared_ptr<const void> retired_texts;
  // The cables and devices drawn in shares on the frame threads (0: drawn on the calling thread).
  std::size_t drawn_in_shares = 0;
};

// The search text as the match rule uses it: white space trimmed at both ends, lower case.
std::string search_filter(std::string_view text);
// Whether a device matches a non-empty filter: it occurs in the lower-cased name, building, room or IP.
bool node_matches(const Node& node, std::string_view flt);
// Lower-cases the devices' texts for the search ahead of its first keystroke (~25 ms at 50,000
// devices), for when the search field gets the focus.
void prepare_search(const Document& doc, ViewCaches& caches);
// The hit label: the number of matches followed by " Treffer", the empty text without a search.
std::string search_hit_text(std::size_t matches, bool searching);

// The background and the grid lines of a w × h canvas (0 stands for 1440 × 900).
void draw_grid(PaintContext& c, int w, int h);

// The list room a frame needs that moves over the items of a frame with `items` items: about as many.
inline std::size_t room_after(std::size_t items) {
  return items + items / 16 + 256;
}
// Whether storage handed over for a frame's list suits the room it wants: storage far too large would
// stay held.
inline bool room_suits(std::size_t capacity, std::size_t want) {
  return capacity >= want && capacity <= 2 * want + 4096;
}

// With `cull` false every object is built, also where it cannot be seen (the picture is the same).
// `reuse`: the frame built last with these caches, or any other; when it is that frame and the view
// is the same, the items of the devices and cables that did not change are moved from it rather than
// built again, and it is left empty.
Frame build_frame(const Document& doc, const Geometry& geo, const EditorState& st, ViewCaches& caches,
                  CanvasSize size, bool cull = true, Frame* reuse = nullptr, FrameOptions options = {});

}  // namespace kolvera

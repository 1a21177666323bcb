#pragma once
// The geometry of one document: card boxes, the port cache, the obstacle index and the cable routes,
// computed on first use and kept until Document::revision() changes. Painters, hit tests, mouse
// handlers and the PDF exports all ask one Geometry, so a cable lies in the same place on the screen,
// under the mouse and on paper. World units throughout.
//
// Threads: a Geometry belongs to one thread, which alone may ask it anything. Other threads may read
// it beside that one only inside a SharedReads, and only what is already computed: cards(), card(),
// port_cache() once built, and route_at() / route_bounds() of routes asked for before. That holds
// because every such reader finds the revision unchanged, so refresh() writes nothing, and a route
// asked for again is only looked up. A debug build stops where a route would be computed, the port
// cache or obstacles built, or the geometry refreshed while shared reads run.
//
// The document must outlive the Geometry, and every change of the document must raise its revision
// (Document::touch). Results handed out (references, route pointers) stay valid until the Geometry is
// asked again after a change.
#include <atomic>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "geometry/card_boxes.h"
#include "geometry/port_cache.h"
#include "geometry/router.h"
#include "model/document.h"

namespace kolvera {

class Geometry {
 public:
  explicit Geometry(const Document& doc) : doc_(&doc) {}
  Geometry(const Geometry&) = delete;
  Geometry& operator=(const Geometry&) = delete;

  const Document& document() const { return *doc_; }

  // Card boxes in the insertion order of Document::nodes.
  const CardBoxes& cards() const;
  // The card of a device of the document; none for an unknown id.
  std::optional<CardBox> card(std::int64_t node_id) const;
  // The card of any device record; the document's own records come from the cache.
  CardBox card(const Node& node) const;

  const PortCache& port_cache() const;

  // Where the two ends of a cable attach: an end's end port when it converts to a point (else the card
  // centre; the port cache is not asked for a pinned end), otherwise the port cache entry, otherwise the
  // card centre. Without a cable both are the centres. Coordinates keep their kind, since snapped
  // waypoints are stored.
  struct Anchors {
    Point start, end;
  };
  Anchors end_anchors(const Node& src, const Node& dst, const Connection* conn) const;

  // The route of a cable of the document, kept until the document changes; null when there is no such
  // cable or one of its devices is missing.
  const Route* route(std::int64_t conn_id) const;
  // The same by the cable's position in Document::connections. Asked for one after another in that
  // order, the routes further on are worked out ahead in batches, by a few threads inside the call.
  const Route* route_at(std::size_t conn_index) const;
  // The bounding box of that route (world units), for skipping cables far from a point or outside
  // the visible area; null where route_at is.
  struct Bounds {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  };
  const Bounds* route_bounds(std::size_t conn_index) const;

  // The route between two devices for a cable that may not be stored (a preview, an edited copy), or
  // for none (then both anchors are the card centres). `src` and `dst` are left out of the obstacles
  // when they are records of the document.
  Route ortho_points(const Node& src, const Node& dst, const Connection* conn = nullptr) const;

  // Drops every result. Needed only when the document object was replaced by one whose revision the
  // Geometry may have seen before.
  void invalidate() const { valid_ = false; }

  // A count of the routes dropped so far, for callers that keep what they derived from routes.
  std::uint64_t route_epoch() const {
    refresh();
    return resets_base_ + resets_.size();
  }
  // Appends to `out` the connection positions whose routes were dropped since `epoch`; false when more
  // than that changed (the routes were all dropped, or the record of it is gone).
  bool routes_dropped_since(std::uint64_t epoch, std::vector<std::uint32_t>& out) const;

  // While one lives, threads beside the owner's read this Geometry (see above); made by the owner
  // around the work it shares out, after it asked for everything the threads will read.
  class SharedReads {
   public:
    explicit SharedReads(const Geometry& geo) : geo_(geo) { geo_.shared_readers_.fetch_add(1); }
    ~SharedReads() { geo_.shared_readers_.fetch_sub(1); }
    SharedReads(const SharedReads&) = delete;
    SharedReads& operator=(const SharedReads&) = delete;

   private:
    const Geometry& geo_;
  };

 private:
  void refresh() const;
  // Stops a debug build where something is about to be written while shared reads run.
  void writing(const char* what) const;
  // Applies single changes of the document; false when only a full rebuild will do. `maybe` gets the
  // kept routes that a moved card may have changed, for confirm().
  bool apply(const Document::Changes& changes, std::vector<std::uint32_t>& maybe) const;
  // Drops those of the routes `maybe` that come out otherwise when worked out again.
  void confirm(const std::vector<std::uint32_t>& maybe) const;
  // Forgets a route and notes it among those dropped.
  void drop(std::size_t conn_index) const;
  const Obstacles& obstacles() const;
  // Works out the route of the cable at `conn_index` and keeps it, with its extents.
  void compute_at(std::size_t conn_index) const;
  // Works out every route not yet known among the `count` cables from `from` on, side by side on a
  // few threads and in the order in which their source cards lie, so that neighbouring cables read
  // the same cards and cells of the obstacle index.
  void route_ahead(std::size_t from, std::size_t count) const;
  // conn_index: the position of `conn` in the document when it is the stored cable between `src` and
  // `dst` (its own devices), else NO_INDEX.
  Route compute(const Node& src, std::size_t src_index, const Node& dst, std::size_t dst_index,
                const Connection* conn, std::size_t conn_index, RouteTests* tested = nullptr) const;

  const Document* doc_;
  mutable std::atomic<int> shared_readers_{0};
  mutable bool valid_ = false;
  mutable std::uint64_t revision_ = 0;
  mutable CardBoxes cards_;
  mutable std::optional<PortCache> ports_;
  mutable PortCache spare_ports_;  // the one dropped by the last full rebuild, for its storage
  mutable std::optional<Obstacles> obstacles_;
  enum class RouteState : std::uint8_t { Unknown, Ready, NoDevice };
  mutable std::vector<Route> routes_;  // by connection index
  mutable std::vector<Bounds> bounds_;
  mutable std::vector<RouteState> route_state_;
  // A caller that asks for the routes one after another in cable order (an export, a hit test, a
  // frame of the whole project) gets them worked out ahead in growing batches: the last route worked
  // out in such a walk and how many were, those ahead included.
  mutable std::size_t walk_last_ = NO_INDEX;
  mutable std::size_t walk_routes_ = 0;
  // Per kept route, what its computation tested against other cards, and the extent of the segments
  // tested, rounded outwards, which is looked through for the routes near a moved card.
  struct Extent {
    float x1 = INFINITY, y1 = INFINITY, x2 = -INFINITY, y2 = -INFINITY;
  };
  mutable std::vector<RouteTests> tested_;
  mutable std::vector<Extent> extents_;
  // The kept routes that tested something, each with its extent as it was noted, in the order they
  // were worked out: looked through for a moved card instead of every cable. An entry whose route was
  // dropped or worked out again since no longer matches it and is passed over, and such entries are
  // let go once they are as many as the rest.
  struct Tested {
    Extent extent;
    std::uint32_t conn_index;
  };
  static constexpr std::uint32_t NO_ROUTE = UINT32_MAX;
  mutable std::vector<Tested> tested_list_;
  mutable std::size_t tested_list_live_ = 0;  // of its entries, about how many stand for a route
  // Notes the route at conn_index in tested_list_ when it is kept and tested something (true then);
  // tidy_tested() lets go of the entries that no longer stand for a route once they are many.
  bool note_tested(std::size_t conn_index) const;
  // Whether the route at conn_index is kept and tested something.
  bool kept_tested(std::size_t conn_index) const {
    return route_state_[conn_index] == RouteState::Ready && tested_[conn_index].tried != 0;
  }
  void tidy_tested() const;
  static Extent outwards(const ObstacleBox& b);
  static bool same_extent(const Extent& a, const Extent& b);
  Extent extent_of(const RouteTests& t, const Route& r) const;
  // The routes dropped one by one since the last full rebuild, at epochs resets_base_ on.
  mutable std::vector<std::uint32_t> resets_;
  mutable std::uint64_t resets_base_ = 0;
};

}  // namespace kolvera

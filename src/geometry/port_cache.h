#pragma once
// The automatic place of every cable end on its card: the side facing the partner device, and along
// that side the ends spread evenly in the order in which their partners lie. Depends only on the
// devices' positions and card sizes and on which devices the cables join, never on end ports or
// waypoints. World units.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "geometry/card_boxes.h"
#include "model/document.h"

namespace kolvera {

namespace port_cache_detail {
// One cable end in its side group (device position × 4 + side).
struct End {
  std::size_t group;
  double sort_key;
  std::int64_t conn_id;
  std::size_t conn_index;
};
}  // namespace port_cache_detail

class PortCache {
 public:
  PortCache() = default;
  // Every end of every cable whose two devices exist takes part, ends with an end port included, so
  // the automatic ends on a side keep their places whether or not a neighbour is pinned.
  static PortCache build(const Document& doc, const CardBoxes& cards);
  static PortCache build(const Document& doc) { return build(doc, CardBoxes::build(doc)); }
  // The same in the storage of `old`, a cache no longer wanted, unless that is far larger than this
  // project needs: the rebuild of a large project then writes memory it has instead of asking the
  // system for fresh pages.
  static PortCache build(const Document& doc, const CardBoxes& cards, PortCache&& old);

  // The place of the end of cable `conn_id` at device `node_id`; none when that end has no entry. The
  // coordinates keep their kind: the card's own coordinate along a side's line, real along the side.
  std::optional<Point> find(std::int64_t node_id, std::int64_t conn_id) const;

  // The same by the cable's position in Document::connections at the time of the build.
  std::optional<Point> src_point(std::size_t conn_index) const { return ends_[conn_index].src.point(); }
  std::optional<Point> dst_point(std::size_t conn_index) const { return ends_[conn_index].dst.point(); }
  // Positions in Document::nodes of the cable's two devices; NO_INDEX for a missing one.
  std::size_t src_index(std::size_t conn_index) const { return ends_[conn_index].src_index; }
  std::size_t dst_index(std::size_t conn_index) const { return ends_[conn_index].dst_index; }

  // The cables at the device at position `node_index` of Document::nodes, as positions in
  // Document::connections, ascending; a cable from a device to itself once.
  std::span<const std::uint32_t> cables_at(std::size_t node_index) const;

  // Brings the cache up to moved or resized cards: `cards` holds the new boxes, `moved` the positions of
  // the devices whose boxes changed; no cable or device was added or removed. The ends at those devices
  // and at their partners are placed again. Returns the positions of the cables one of whose ends moved.
  std::vector<std::size_t> update(const CardBoxes& cards, std::span<const std::size_t> moved);

  std::size_t size() const { return entries_; }
  bool empty() const { return entries_ == 0; }

 private:
  // Plain data without initial values: the build writes every member of every entry, side by side,
  // so the memory of a large project's entries is first touched by several threads at once.
  struct Slot {
    double x, y;
    bool set, x_int, y_int;
    bool operator==(const Slot&) const = default;
    std::optional<Point> point() const;
  };
  struct Ends {
    std::int64_t conn_id, src_id, dst_id;
    std::size_t src_index, dst_index;
    Slot src, dst;
  };
  // Makes the elements of a vector without writing them.
  template <class T>
  struct Unwritten : std::allocator<T> {
    template <class U>
    struct rebind {
      using other = Unwritten<U>;
    };
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
      if constexpr (sizeof...(Args) == 0)
        ::new (static_cast<void*>(p)) U;
      else
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
  };
  static void place_group(const CardBoxes& cards, const std::vector<port_cache_detail::End>& ends,
                          std::size_t first, std::size_t last, std::vector<Ends, Unwritten<Ends>>& out,
                          std::vector<std::size_t>* changed);
  void build_adjacency(std::size_t n_nodes) const;
  // Places the ends at one device again; adds the cables whose slots changed to `changed`.
  void place_device(const CardBoxes& cards, std::size_t node_index, std::vector<std::size_t>* changed);

  std::vector<Ends, Unwritten<Ends>> ends_;  // by connection index
  // Cables by device position (CSR), built on first use.
  mutable std::vector<std::uint32_t> adj_start_, adj_items_;
  // Built on the first lookup by id; the routes of the document's own cables never need it.
  mutable std::shared_ptr<std::unordered_map<std::int64_t, std::size_t>> by_conn_id_;
  std::size_t entries_ = 0;
  std::size_t n_nodes_ = 0;
};

}  // namespace kolvera

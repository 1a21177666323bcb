#pragma once
// The card box of every device of a document, computed once per model revision and shared by the
// port cache, the router, the hit tests and the exports. World units.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "model/document.h"

namespace kolvera {

struct CardBox {
  std::int64_t id = 0;                // the device's id
  double x = 0, y = 0;                // top-left corner
  int w = 0, h = 0;                   // card width and height (card_size.h)
  bool x_int = false, y_int = false;  // the stored kinds of x and y, for points derived from them
  double centre_x() const { return x + w / 2.0; }
  double centre_y() const { return y + h / 2.0; }
};

CardBox card_box(const Node& node);

inline constexpr std::size_t NO_INDEX = std::numeric_limits<std::size_t>::max();

// Position of a record in its container's insertion order; NO_INDEX when the record is not stored there
// (a copy, a record of another document).
template <class T>
std::size_t record_index(const RecordMap<T>& map, const T& record) {
  static_assert(RecordMap<T>::npos == NO_INDEX);
  return map.position_of(record);
}
template <class T>
std::size_t record_index(const RecordMap<T>& map, std::int64_t id) {
  return map.position(id);
}

// Card boxes in the insertion order of Document::nodes.
struct CardBoxes {
  std::vector<CardBox> boxes;
  static CardBoxes build(const Document& doc);

  // Position of the device with this id in `doc.nodes`, the document these boxes were built from;
  // NO_INDEX for none.
  std::size_t index_of(const Document& doc, std::int64_t id) const {
    if (id < 1 || static_cast<std::uint64_t>(id) >= by_id_.size()) return record_index(doc.nodes, id);
    const std::uint32_t i = by_id_[static_cast<std::size_t>(id)];
    return i == UNUSED ? NO_INDEX : i;
  }

 private:
  static constexpr std::uint32_t UNUSED = 0xFFFFFFFF;
  // Device ids are small positive numbers given out in order, so a table beats hashing. Every id from
  // 1 to by_id_.size() - 1 that is in the document is in the table.
  std::vector<std::uint32_t> by_id_;
};

}  // namespace kolvera

#include "geometry/card_boxes.h"

#include <algorithm>

#include "common/parallel.h"
#include "geometry/card_size.h"

namespace kolvera {

CardBox card_box(const Node& node) {
  return CardBox{node.id,           node.x.value(), node.y.value(), node_width(node),
                 node_height(node), node.x.is_int,  node.y.is_int};
}

CardBoxes CardBoxes::build(const Document& doc) {
  CardBoxes out;
  // Measuring the texts of every card is the larger part of a first build: shared by a few threads.
  out.boxes.resize(doc.nodes.size());
  parallel_ranges(doc.nodes.size(), 2048, [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) out.boxes[i] = card_box(doc.nodes.at_index(i));
  });
  std::int64_t max_id = 0;
  for (const auto& n : doc.nodes) max_id = std::max(max_id, n.id);
  // A project whose ids are far apart (edited by hand) would make the table large: ids beyond a few
  // per device are left out, and index_of looks them up in the document instead.
  const auto limit = static_cast<std::int64_t>(4 * doc.nodes.size() + 1024);
  out.by_id_.assign(static_cast<std::size_t>(std::min(max_id, limit) + 1), UNUSED);
  for (std::size_t i = 0; i < doc.nodes.size(); ++i) {
    const std::int64_t id = doc.nodes.at_index(i).id;
    if (id >= 1 && id <= limit) out.by_id_[static_cast<std::size_t>(id)] = static_cast<std::uint32_t>(i);
  }
  return out;
}

}  // namespace kolvera

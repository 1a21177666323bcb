#include "geometry/card_boxes.h"

#include <algorithm>

#include "geometry/card_size.h"

namespace kolvera {

CardBox card_box(const Node& node) {
  return CardBox{node.id,           node.x.value(), node.y.value(), node_width(node),
                 node_height(node), node.x.is_int,  node.y.is_int};
}

CardBoxes CardBoxes::build(const Document& doc) {
  CardBoxes out;
  out.boxes.reserve(doc.nodes.size());
  std::int64_t max_id = 0;
  for (const auto& n : doc.nodes) {
    out.boxes.push_back(card_box(n));
    max_id = std::max(max_id, n.id);
  }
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

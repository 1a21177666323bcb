#include "editing/undo_history.h"

#include <unordered_map>

namespace kolvera {

namespace {

// Shares each record with the previous capture when it is unchanged. Most edits keep the order of the
// records, so the previous record at the same position is tried first; an index by id is built only
// when that fails.
template <class T>
std::vector<std::shared_ptr<const T>> share_records(const RecordMap<T>& now,
                                                    const std::vector<std::shared_ptr<const T>>& before) {
  std::vector<std::shared_ptr<const T>> out;
  out.reserve(now.size());
  std::unordered_map<std::int64_t, std::size_t> by_id;
  bool indexed = false;
  std::size_t i = 0;
  for (const T& r : now) {
    const std::shared_ptr<const T>* match = nullptr;
    if (i < before.size() && before[i]->id == r.id) {
      match = &before[i];
    } else {
      if (!indexed) {
        by_id.reserve(before.size());
        for (std::size_t k = 0; k < before.size(); ++k) by_id.emplace(before[k]->id, k);
        indexed = true;
      }
      if (auto it = by_id.find(r.id); it != by_id.end()) match = &before[it->second];
    }
    if (match && **match == r) {
      out.push_back(*match);
    } else {
      out.push_back(std::make_shared<const T>(r));
    }
    ++i;
  }
  return out;
}

template <class T>
void put_records(RecordMap<T>& into, const std::vector<std::shared_ptr<const T>>& from) {
  into.reserve(from.size());
  for (const auto& r : from) into.put(*r);
}

}  // namespace

Document UndoSnapshot::to_document() const {
  Document d;
  d.project = project;
  put_records(d.nodes, nodes);
  put_records(d.connections, connections);
  put_records(d.textboxes, textboxes);
  put_records(d.canvas_images, canvas_images);
  put_records(d.zones, zones);
  d.changelog = changelog ? *changelog : Json::array();
  d.counters = counters;
  d.touch();
  return d;
}

UndoSnapshot UndoHistory::capture(const Document& doc) {
  UndoSnapshot s;
  s.project = doc.project;
  s.nodes = share_records(doc.nodes, last_.nodes);
  s.connections = share_records(doc.connections, last_.connections);
  s.textboxes = share_records(doc.textboxes, last_.textboxes);
  s.canvas_images = share_records(doc.canvas_images, last_.canvas_images);
  s.zones = share_records(doc.zones, last_.zones);
  s.changelog = (last_.changelog && *last_.changelog == doc.changelog) ? last_.changelog
                                                                        : std::make_shared<const Json>(doc.changelog);
  s.counters = doc.counters;
  last_ = s;
  return s;
}

void UndoHistory::push(const Document& doc) {
  undo_.push_back(capture(doc));
  while (undo_.size() > UNDO_LIMIT) undo_.pop_front();
  redo_.clear();
}

std::optional<Document> UndoHistory::step(std::deque<UndoSnapshot>& from, std::deque<UndoSnapshot>& to,
                                          const Document& current) {
  if (from.empty()) return std::nullopt;
  to.push_back(capture(current));
  UndoSnapshot s = std::move(from.back());
  from.pop_back();
  Document d = s.to_document();
  last_ = std::move(s);
  return d;
}

std::optional<Document> UndoHistory::undo(const Document& current) { return step(undo_, redo_, current); }
std::optional<Document> UndoHistory::redo(const Document& current) { return step(redo_, undo_, current); }

void UndoHistory::clear() {
  undo_.clear();
  redo_.clear();
  last_ = UndoSnapshot{};
}

}  // namespace kolvera

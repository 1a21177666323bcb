#include "editing/undo_history.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace kolvera {

namespace {

// What putting a step back changed in one container.
struct PutBack {
  bool rebuilt = false;               // records added, removed or reordered
  std::vector<std::int64_t> changed;  // otherwise: the records whose fields changed
};

// Puts the records of `target` into `into`, which holds `current` just now. Only chunks the two do not
// share are compared.
template <class T>
PutBack put_back(RecordMap<T>& into, const typename RecordMap<T>::Shared& current,
                 const typename RecordMap<T>::Shared& target) {
  PutBack out;
  bool same_ids = current.size == target.size && current.chunks.size() == target.chunks.size();
  for (std::size_t k = 0; same_ids && k < target.chunks.size(); ++k) {
    if (current.chunks[k] == target.chunks[k]) continue;
    const auto& a = *current.chunks[k];
    const auto& b = *target.chunks[k];
    same_ids = a.size() == b.size();
    for (std::size_t j = 0; same_ids && j < b.size(); ++j) {
      same_ids = a[j].id == b[j].id;
      if (same_ids && !(a[j] == b[j])) out.changed.push_back(b[j].id);
    }
  }
  if (!same_ids) {
    out.rebuilt = true;
    out.changed.clear();
  }
  into.assign(target);
  return out;
}

// Whether a cable of `target` joins other devices than in `current`, where both hold the same cables.
bool ends_differ(const RecordMap<Connection>::Shared& current, const RecordMap<Connection>::Shared& target) {
  if (current.size != target.size || current.chunks.size() != target.chunks.size()) return false;
  for (std::size_t k = 0; k < target.chunks.size(); ++k) {
    if (current.chunks[k] == target.chunks[k]) continue;
    const auto& a = *current.chunks[k];
    const auto& b = *target.chunks[k];
    if (a.size() != b.size()) return false;
    for (std::size_t j = 0; j < b.size(); ++j)
      if (a[j].src_id != b[j].src_id || a[j].dst_id != b[j].dst_id) return true;
  }
  return false;
}

// The counters after `restored` has replaced the project whose counters were `now`. Rebuilding a record
// draws an id from its counter, as a file load does, and a counter never falls below where it stood: no
// id given out since the project was loaded comes back, so nothing kept by id across the step (the
// device locks above all) attaches to a record it was not made for.
IdCounters restored_counters(const UndoSnapshot& restored, const IdCounters& now) {
  const auto raised = [](std::int64_t stored, std::size_t records, std::int64_t before) {
    return std::max(stored + static_cast<std::int64_t>(records), before);
  };
  const IdCounters& c = restored.counters;
  return {raised(c.node, restored.nodes.size, now.node), raised(c.conn, restored.connections.size, now.conn),
          raised(c.tb, restored.textboxes.size, now.tb),
          raised(c.cimg, restored.canvas_images.size, now.cimg),
          raised(c.zone, restored.zones.size, now.zone)};
}

}  // namespace

Document UndoSnapshot::to_document() const {
  Document d;
  d.project = project;
  d.nodes.assign(nodes);
  d.connections.assign(connections);
  d.textboxes.assign(textboxes);
  d.canvas_images.assign(canvas_images);
  d.zones.assign(zones);
  d.changelog = changelog ? *changelog : Json::array();
  d.counters = counters;
  d.touch();
  return d;
}

UndoSnapshot UndoHistory::capture(const Document& doc) {
  UndoSnapshot s;
  s.project = doc.project;
  s.nodes = doc.nodes.share();
  s.connections = doc.connections.share();
  s.textboxes = doc.textboxes.share();
  s.canvas_images = doc.canvas_images.share();
  s.zones = doc.zones.share();
  s.changelog = (last_changelog_ && *last_changelog_ == doc.changelog)
                    ? last_changelog_
                    : std::make_shared<const Json>(doc.changelog);
  last_changelog_ = s.changelog;
  s.counters = doc.counters;
  return s;
}

void UndoHistory::push(const Document& doc) {
  undo_.push_back(capture(doc));
  while (undo_.size() > UNDO_LIMIT) undo_.pop_front();
  redo_.clear();
}

bool UndoHistory::step(std::deque<UndoSnapshot>& from, std::deque<UndoSnapshot>& to, Document& doc) {
  if (from.empty()) return false;
  to.push_back(capture(doc));
  const UndoSnapshot& now = to.back();
  UndoSnapshot s = std::move(from.back());
  from.pop_back();
  const bool project_changed = !(doc.project == s.project);
  doc.project = s.project;
  // Which devices a cable joins is part of the structure; a cable whose ends differ is no single change.
  const bool ends_changed = ends_differ(now.connections, s.connections);
  const PutBack nodes = put_back(doc.nodes, now.nodes, s.nodes);
  const PutBack conns = put_back(doc.connections, now.connections, s.connections);
  const PutBack notes = put_back(doc.textboxes, now.textboxes, s.textboxes);
  const PutBack pictures = put_back(doc.canvas_images, now.canvas_images, s.canvas_images);
  const PutBack zones = put_back(doc.zones, now.zones, s.zones);
  if (now.changelog != s.changelog) doc.changelog = s.changelog ? *s.changelog : Json::array();
  last_changelog_ = s.changelog;
  doc.counters = restored_counters(s, doc.counters);
  // A step that only moved or edited devices and cables lets the geometry recompute what depends on
  // them; anything else rebuilds every cache.
  const bool single_changes = !project_changed && !ends_changed && !nodes.rebuilt && !conns.rebuilt &&
                              !notes.rebuilt && notes.changed.empty() && !pictures.rebuilt &&
                              pictures.changed.empty() && !zones.rebuilt && zones.changed.empty();
  if (single_changes) {
    for (std::int64_t id : nodes.changed) doc.touch_node(id);
    for (std::int64_t id : conns.changed) doc.touch_conn(id);
  } else {
    doc.touch();
  }
  return true;
}

bool UndoHistory::undo(Document& doc) {
  return step(undo_, redo_, doc);
}
bool UndoHistory::redo(Document& doc) {
  return step(redo_, undo_, doc);
}

void UndoHistory::clear() {
  undo_.clear();
  redo_.clear();
  last_changelog_.reset();
}

}  // namespace kolvera

#include "editing/undo_history.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "common/parallel.h"

namespace kolvera {

template <class T>
typename RecordMap<T>::Shared StepRecords<T>::records() const {
  if (places.empty()) return shared;
  typename RecordMap<T>::Shared out = shared;
  if constexpr (Placed<T>) {
    for (std::size_t k = 0; k < places.size(); ++k) {
      if (!places[k]) continue;
      auto c = std::make_shared<typename RecordMap<T>::Chunk>();
      c->reserve(std::max(RecordMap<T>::CHUNK, shared.chunks[k]->size()));
      c->assign(shared.chunks[k]->begin(), shared.chunks[k]->end());
      for (std::size_t j = 0; j < c->size(); ++j)
        (*c)[j].x = (*places[k])[j].x, (*c)[j].y = (*places[k])[j].y;
      out.chunks[k] = std::move(c);
    }
  }
  return out;
}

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

// Whether chunk `b` holds the records of `a` with nothing changed but positions.
template <class T>
bool moved_only(const typename RecordMap<T>::Chunk& a, const typename RecordMap<T>::Chunk& b) {
  if (a.size() != b.size()) return false;
  T moved;
  for (std::size_t j = 0; j < a.size(); ++j) {
    if (a[j].id != b[j].id) return false;
    if (a[j].x.same(b[j].x) && a[j].y.same(b[j].y)) {
      if (!(a[j] == b[j])) return false;
      continue;
    }
    moved = b[j];
    moved.x = a[j].x, moved.y = a[j].y;
    if (!(moved == a[j])) return false;
  }
  return true;
}

// For each chunk `last` held that `now` holds moved, every step holding that very chunk takes the newer
// one and the places of the old, which then is freed once nothing else holds it.
template <class T>
void keep_places(const StepRecords<T>& last, const StepRecords<T>& now,
                 const std::vector<StepRecords<T>*>& steps) {
  if constexpr (Placed<T>) {
    const auto& a = last.shared.chunks;
    const auto& b = now.shared.chunks;
    if (a.size() != b.size()) return;
    // Only the chunks the document copied since are compared; most steps copied one.
    std::vector<std::size_t> differ;
    for (std::size_t k = 0; k < a.size(); ++k)
      if (a[k] != b[k]) differ.push_back(k);
    std::vector<char> moved(differ.size(), 0);
    const auto compare = [&](std::size_t from, std::size_t to) {
      for (std::size_t i = from; i < to; ++i) moved[i] = moved_only<T>(*a[differ[i]], *b[differ[i]]);
    };
    // Comparing every record of a move of everything pays for threads; a few chunks do not.
    if (differ.size() < 128)
      compare(0, differ.size());
    else
      parallel_ranges(differ.size(), 64, compare);
    for (std::size_t i = 0; i < differ.size(); ++i) {
      if (!moved[i]) continue;
      const std::size_t k = differ[i];
      std::shared_ptr<const std::vector<Place>> then;
      for (StepRecords<T>* s : steps) {
        if (s->shared.chunks.size() != a.size() || s->shared.chunks[k] != a[k]) continue;
        if (s->places.empty()) s->places.resize(a.size());
        if (!s->places[k]) {
          if (!then) {
            auto p = std::make_shared<std::vector<Place>>();
            p->reserve(a[k]->size());
            for (const T& r : *a[k]) p->push_back({r.x, r.y});
            then = std::move(p);
          }
          s->places[k] = then;
        }
        s->shared.chunks[k] = b[k];
      }
    }
  } else {
    (void)last, (void)now, (void)steps;
  }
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
  return {raised(c.node, restored.nodes.size(), now.node),
          raised(c.conn, restored.connections.size(), now.conn),
          raised(c.tb, restored.textboxes.size(), now.tb),
          raised(c.cimg, restored.canvas_images.size(), now.cimg),
          raised(c.zone, restored.zones.size(), now.zone)};
}

}  // namespace

Document UndoSnapshot::to_document() const {
  Document d;
  d.project = project;
  d.nodes.assign(nodes.records());
  d.connections.assign(connections.records());
  d.textboxes.assign(textboxes.records());
  d.canvas_images.assign(canvas_images.records());
  d.zones.assign(zones.records());
  d.changelog = changelog ? *changelog : Json::array();
  d.counters = counters;
  d.touch();
  return d;
}

void UndoHistory::keep_places(const UndoSnapshot& last, const UndoSnapshot& now) {
  const auto steps = [&](auto member) {
    std::vector<std::remove_reference_t<decltype(undo_.front().*member)>*> out;
    for (auto* stack : {&undo_, &redo_})
      for (UndoSnapshot& s : *stack) out.push_back(&(s.*member));
    return out;
  };
  kolvera::keep_places(last.nodes, now.nodes, steps(&UndoSnapshot::nodes));
  kolvera::keep_places(last.textboxes, now.textboxes, steps(&UndoSnapshot::textboxes));
  kolvera::keep_places(last.canvas_images, now.canvas_images, steps(&UndoSnapshot::canvas_images));
  kolvera::keep_places(last.zones, now.zones, steps(&UndoSnapshot::zones));
}

UndoSnapshot UndoHistory::capture(const Document& doc) {
  UndoSnapshot s;
  s.project = doc.project;
  s.nodes.shared = doc.nodes.share();
  s.connections.shared = doc.connections.share();
  s.textboxes.shared = doc.textboxes.share();
  s.canvas_images.shared = doc.canvas_images.share();
  s.zones.shared = doc.zones.share();
  s.changelog = (last_.changelog && *last_.changelog == doc.changelog)
                    ? last_.changelog
                    : std::make_shared<const Json>(doc.changelog);
  s.counters = doc.counters;
  keep_places(last_, s);
  last_ = s;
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
  const bool ends_changed = ends_differ(now.connections.shared, s.connections.shared);
  const PutBack nodes = put_back(doc.nodes, now.nodes.shared, s.nodes.records());
  const PutBack conns = put_back(doc.connections, now.connections.shared, s.connections.records());
  const PutBack notes = put_back(doc.textboxes, now.textboxes.shared, s.textboxes.records());
  const PutBack pictures = put_back(doc.canvas_images, now.canvas_images.shared, s.canvas_images.records());
  const PutBack zones = put_back(doc.zones, now.zones.shared, s.zones.records());
  if (now.changelog != s.changelog) doc.changelog = s.changelog ? *s.changelog : Json::array();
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
  // The document now holds what the step held, in chunks of its own.
  s.nodes = {doc.nodes.share(), {}};
  s.connections = {doc.connections.share(), {}};
  s.textboxes = {doc.textboxes.share(), {}};
  s.canvas_images = {doc.canvas_images.share(), {}};
  s.zones = {doc.zones.share(), {}};
  last_ = std::move(s);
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
  last_ = UndoSnapshot{};
}

}  // namespace kolvera

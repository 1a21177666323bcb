#include "editing/undo_history.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/parallel.h"

namespace kolvera {

namespace {

// Whether `r` equals the body apart from its position. The record briefly takes the body's position for
// the comparison, so no field list has to be kept in step with the record types.
template <class T>
bool same_body(T& r, const RecordStep<T>& s) {
  if constexpr (RecordStep<T>::positioned) {
    const Num rx = r.x, ry = r.y;
    r.x = s.body->x, r.y = s.body->y;
    const bool same = *s.body == r;
    r.x = rx, r.y = ry;
    return same;
  } else {
    return *s.body == r;
  }
}

template <class T>
RecordStep<T> make_step(const T& r) {
  RecordStep<T> s;
  s.body = std::make_shared<const T>(r);
  if constexpr (RecordStep<T>::positioned) s.x = r.x, s.y = r.y;
  return s;
}

template <class T>
bool same_position(const T& r, const RecordStep<T>& s) {
  if constexpr (RecordStep<T>::positioned) return r.x.same(s.x) && r.y.same(s.y);
  return true;
}

// Shares each record's body with the previous capture when it is unchanged, and each chunk when all of
// its records are. Most edits keep the order of the records, so the previous record at the same position
// is tried first; an index by id is built only when that fails. The chunks are compared side by side:
// each thread reads and briefly rewrites the positions of its own records only.
template <class T>
StepList<T> share_records(RecordMap<T>& now, const StepList<T>& before) {
  using Chunk = typename StepList<T>::Chunk;
  constexpr std::size_t C = StepList<T>::CHUNK;
  const std::size_t n = now.size(), n_chunks = (n + C - 1) / C;
  std::vector<std::shared_ptr<const Chunk>> chunks(n_chunks);
  // Per chunk, how many of its first records equal their previous ones in the same place; a chunk
  // whose records all do is shared.
  std::vector<std::size_t> equal(n_chunks, 0);
  std::vector<char> aligned(n_chunks, 1);  // every record of the chunk has its previous one in its place
  // Threads pay only for many chunks (even asking how many cores there are costs a system call).
  constexpr std::size_t MIN_CHUNKS = 64;
  const auto over_chunks = [&](const auto& part) {
    if (n_chunks < 2 * MIN_CHUNKS)
      part(std::size_t{0}, n_chunks);
    else
      parallel_ranges(n_chunks, MIN_CHUNKS, part);
  };
  over_chunks([&](std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to; ++k) {
      const std::size_t first = k * C, last = std::min(n, first + C);
      std::size_t i = first;
      while (i < last && i < before.size() && before[i].id() == now.at_index(i).id &&
             same_position(now.at_index(i), before[i]) && same_body(now.at_index(i), before[i]))
        ++i;
      equal[k] = i - first;
      if (i == last && k < before.chunk_count() && before.chunk(k)->size() == last - first) {
        chunks[k] = before.chunk(k);
        continue;
      }
      for (; i < last; ++i)
        if (i >= before.size() || before[i].id() != now.at_index(i).id) {
          aligned[k] = 0;
          break;
        }
    }
  });

  std::unordered_map<std::int64_t, std::size_t> by_id;
  if (std::find(aligned.begin(), aligned.end(), 0) != aligned.end()) {
    by_id.reserve(before.size());
    for (std::size_t k = 0; k < before.size(); ++k) by_id.emplace(before[k].id(), k);
  }
  over_chunks([&](std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to; ++k) {
      if (chunks[k]) continue;
      const std::size_t first = k * C, last = std::min(n, first + C);
      auto out = std::make_shared<Chunk>();
      out->reserve(last - first);
      for (std::size_t i = first; i < last; ++i) {
        T& r = now.at_index(i);
        if (i < first + equal[k]) {  // compared equal above
          out->push_back(before[i]);
          continue;
        }
        const RecordStep<T>* match = nullptr;
        if (i < before.size() && before[i].id() == r.id) {
          match = &before[i];
        } else if (auto it = by_id.find(r.id); it != by_id.end()) {
          match = &before[it->second];
        }
        if (match && same_body(r, *match)) {
          RecordStep<T> s;
          s.body = match->body;
          if constexpr (RecordStep<T>::positioned) s.x = r.x, s.y = r.y;
          out->push_back(std::move(s));
        } else {
          out->push_back(make_step(r));
        }
      }
      chunks[k] = std::move(out);
    }
  });
  return StepList<T>(std::move(chunks), n);
}

template <class T>
void put_records(RecordMap<T>& into, const StepList<T>& from) {
  into.reserve(from.size());
  for (std::size_t k = 0; k < from.chunk_count(); ++k)
    for (const auto& s : *from.chunk(k)) into.put(s.record());
}

// What putting a step back changed in one container.
struct PutBack {
  bool rebuilt = false;               // records added, removed or reordered
  std::vector<std::int64_t> changed;  // otherwise: the records whose fields changed
};

// Puts the records of `target` into `into`, whose content `current` was captured from just now. Where
// both share a chunk nothing is to be done, where they share a body only the position may need setting;
// only when the order of ids differs is the container rebuilt.
template <class T>
PutBack put_back(RecordMap<T>& into, const StepList<T>& current, const StepList<T>& target) {
  constexpr std::size_t C = StepList<T>::CHUNK;
  PutBack out;
  bool same_ids = current.size() == target.size();
  for (std::size_t k = 0; same_ids && k < target.chunk_count(); ++k) {
    if (current.chunk(k) == target.chunk(k)) continue;
    const auto& a = *current.chunk(k);
    const auto& b = *target.chunk(k);
    same_ids = a.size() == b.size();
    for (std::size_t i = 0; same_ids && i < b.size(); ++i) same_ids = a[i].id() == b[i].id();
  }
  if (!same_ids) {
    into.clear();
    put_records(into, target);
    out.rebuilt = true;
    return out;
  }
  for (std::size_t k = 0; k < target.chunk_count(); ++k) {
    if (current.chunk(k) == target.chunk(k)) continue;
    const auto& now = *current.chunk(k);
    const auto& then = *target.chunk(k);
    for (std::size_t j = 0; j < then.size(); ++j) {
      T& r = into.at_index(k * C + j);
      if (now[j].body != then[j].body) {
        r = then[j].record();
        out.changed.push_back(r.id);
      } else if constexpr (RecordStep<T>::positioned) {
        if (!r.x.same(then[j].x) || !r.y.same(then[j].y)) {
          r.x = then[j].x;
          r.y = then[j].y;
          out.changed.push_back(r.id);
        }
      }
    }
  }
  return out;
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

UndoSnapshot UndoHistory::capture(Document& doc) {
  UndoSnapshot s;
  s.project = doc.project;
  s.nodes = share_records(doc.nodes, last_.nodes);
  s.connections = share_records(doc.connections, last_.connections);
  s.textboxes = share_records(doc.textboxes, last_.textboxes);
  s.canvas_images = share_records(doc.canvas_images, last_.canvas_images);
  s.zones = share_records(doc.zones, last_.zones);
  s.changelog = (last_.changelog && *last_.changelog == doc.changelog)
                    ? last_.changelog
                    : std::make_shared<const Json>(doc.changelog);
  s.counters = doc.counters;
  last_ = s;
  return s;
}

void UndoHistory::push(Document& doc) {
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
  bool ends_changed = false;
  if (now.connections.size() == s.connections.size()) {
    for (std::size_t k = 0; k < s.connections.chunk_count() && !ends_changed; ++k) {
      if (now.connections.chunk(k) == s.connections.chunk(k)) continue;
      const auto& a = *now.connections.chunk(k);
      const auto& b = *s.connections.chunk(k);
      for (std::size_t j = 0; j < b.size() && !ends_changed; ++j)
        ends_changed = a[j].body->src_id != b[j].body->src_id || a[j].body->dst_id != b[j].body->dst_id;
    }
  }
  const PutBack nodes = put_back(doc.nodes, now.nodes, s.nodes);
  const PutBack conns = put_back(doc.connections, now.connections, s.connections);
  const PutBack notes = put_back(doc.textboxes, now.textboxes, s.textboxes);
  const PutBack pictures = put_back(doc.canvas_images, now.canvas_images, s.canvas_images);
  const PutBack zones = put_back(doc.zones, now.zones, s.zones);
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

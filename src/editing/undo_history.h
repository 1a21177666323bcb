#pragma once
// Undo and redo stacks of whole-project snapshots. A snapshot holds what a project file holds (customer
// data, every record, the change history, the id counters) and nothing of the view or editing state.
// Records are kept as shared immutable copies: a record equal to its counterpart in the snapshot taken or
// restored just before is shared with it instead of copied, and the position of a device, note, picture
// or zone is kept beside its shared body, so moving things shares the rest (icons, picture data, patch
// rows). The records are held in chunks, and a chunk without a change is shared whole with the step
// before, so fifty steps over a large project cost little more than one copy of it. Equality is decided
// by comparing the records, so no edit has to report what it touched.
#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "model/document.h"

namespace kolvera {

inline constexpr std::size_t UNDO_LIMIT = 50;

// One record of a snapshot. For records with a position, `x` and `y` hold it and the body's own
// position is not used.
template <class T>
struct RecordStep {
  static constexpr bool positioned = true;
  std::shared_ptr<const T> body;
  Num x, y;
  std::int64_t id() const { return body->id; }
  T record() const {
    T r = *body;
    r.x = x, r.y = y;
    return r;
  }
};
// Cables have no position of their own.
template <>
struct RecordStep<Connection> {
  static constexpr bool positioned = false;
  std::shared_ptr<const Connection> body;
  std::int64_t id() const { return body->id; }
  Connection record() const { return *body; }
};

// The records of one container in a snapshot, in order, held in chunks of CHUNK records. A chunk in
// which nothing changed is the very chunk of the snapshot before, so a step that moved one device holds
// one new chunk and a pointer per chunk, not an entry per record.
template <class T>
class StepList {
 public:
  static constexpr std::size_t CHUNK = 256;
  using Chunk = std::vector<RecordStep<T>>;

  StepList() = default;
  // Every chunk holds CHUNK steps but the last, which holds the rest (none is empty).
  StepList(std::vector<std::shared_ptr<const Chunk>> chunks, std::size_t size)
      : chunks_(std::move(chunks)), size_(size) {}

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const RecordStep<T>& operator[](std::size_t i) const { return (*chunks_[i / CHUNK])[i % CHUNK]; }
  std::size_t chunk_count() const { return chunks_.size(); }
  const std::shared_ptr<const Chunk>& chunk(std::size_t k) const { return chunks_[k]; }

 private:
  std::vector<std::shared_ptr<const Chunk>> chunks_;
  std::size_t size_ = 0;
};

struct UndoSnapshot {
  Project project;
  StepList<Node> nodes;
  StepList<Connection> connections;
  StepList<TextBox> textboxes;
  StepList<CanvasImage> canvas_images;
  StepList<Zone> zones;
  std::shared_ptr<const Json> changelog;
  IdCounters counters;

  // A new document with exactly this content (records in their order).
  Document to_document() const;
};

class UndoHistory {
 public:
  // A snapshot of `doc`, sharing what did not change since the last capture or restore. The document is
  // only read (positions are set aside and put back while records are compared).
  UndoSnapshot capture(Document& doc);

  // Records the current project before a change: the undo stack grows (its oldest step dropped beyond
  // UNDO_LIMIT) and the redo stack empties.
  void push(Document& doc);
  // Exchanges the current project with the newest step of one stack, the current one going onto the
  // other. The document is changed in place, only in the records that differ, and touched. False when
  // that stack is empty (nothing changes then).
  bool undo(Document& doc);
  bool redo(Document& doc);
  // Both stacks emptied: another project was loaded or started.
  void clear();

  std::size_t undo_depth() const { return undo_.size(); }
  std::size_t redo_depth() const { return redo_.size(); }
  const std::deque<UndoSnapshot>& undo_stack() const { return undo_; }
  const std::deque<UndoSnapshot>& redo_stack() const { return redo_; }

 private:
  bool step(std::deque<UndoSnapshot>& from, std::deque<UndoSnapshot>& to, Document& doc);

  std::deque<UndoSnapshot> undo_, redo_;
  // The snapshot that equals the document as last captured or restored; new captures share with it.
  UndoSnapshot last_;
};

}  // namespace kolvera

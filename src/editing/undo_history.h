#pragma once
// Undo and redo stacks of whole-project snapshots. A snapshot holds what a project file holds (customer
// data, every record, the change history, the id counters) and nothing of the view or editing state.
// It holds the records by the document's own chunks (RecordMap::share), which the document copies before
// it changes them: a step costs a pointer per chunk, and fifty steps that each moved one device cost
// little more than the project itself. Where records changed only in position since a step, the step
// keeps their positions beside the newer chunk instead of the old chunk, so fifty steps that each moved
// every device keep positions, not fifty copies of the devices. Nothing has to report what an edit
// touched.
#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "model/document.h"

namespace kolvera {

inline constexpr std::size_t UNDO_LIMIT = 50;

template <class T>
concept Placed = requires(T r) {
  r.x;
  r.y;
};

// Where a record was.
struct Place {
  Num x, y;
};

// The records of one container in a snapshot: chunks shared with the document or other steps, and for a
// chunk whose records were only moved since, where they were then (places[k], one per record).
template <class T>
struct StepRecords {
  typename RecordMap<T>::Shared shared;
  std::vector<std::shared_ptr<const std::vector<Place>>> places;  // none, or one per chunk, null if as is

  std::size_t size() const { return shared.size; }
  // The records as they were, each chunk with its places put back.
  typename RecordMap<T>::Shared records() const;
};

struct UndoSnapshot {
  Project project;
  StepRecords<Node> nodes;
  StepRecords<Connection> connections;
  StepRecords<TextBox> textboxes;
  StepRecords<CanvasImage> canvas_images;
  StepRecords<Zone> zones;
  std::shared_ptr<const Json> changelog;
  IdCounters counters;

  // A new document with exactly this content (records in their order).
  Document to_document() const;
};

class UndoHistory {
 public:
  // A snapshot of `doc`, sharing its records.
  UndoSnapshot capture(const Document& doc);

  // Records the current project before a change: the undo stack grows (its oldest step dropped beyond
  // UNDO_LIMIT) and the redo stack empties.
  void push(const Document& doc);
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

  // Steps that hold a chunk `last` left behind, where its records differ only in position, keep the
  // chunk that replaced it and their places instead.
  void keep_places(const UndoSnapshot& last, const UndoSnapshot& now);

  std::deque<UndoSnapshot> undo_, redo_;
  // The snapshot last captured or restored: the document as it was then.
  UndoSnapshot last_;
};

}  // namespace kolvera

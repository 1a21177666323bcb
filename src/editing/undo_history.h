#pragma once
// Undo and redo stacks of whole-project snapshots. A snapshot holds what a project file holds (customer
// data, every record, the change history, the id counters) and nothing of the view or editing state.
// Records are kept as shared immutable copies: a record equal to its counterpart in the snapshot taken or
// restored just before is shared with it instead of copied, so fifty steps over a large project with
// embedded pictures and icons cost little more than one copy of it. Equality is decided by comparing
// the records, so no edit has to report what it touched.
#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "model/document.h"

namespace kolvera {

inline constexpr std::size_t UNDO_LIMIT = 50;

struct UndoSnapshot {
  Project project;
  std::vector<std::shared_ptr<const Node>> nodes;
  std::vector<std::shared_ptr<const Connection>> connections;
  std::vector<std::shared_ptr<const TextBox>> textboxes;
  std::vector<std::shared_ptr<const CanvasImage>> canvas_images;
  std::vector<std::shared_ptr<const Zone>> zones;
  std::shared_ptr<const Json> changelog;
  IdCounters counters;

  // A new document with exactly this content (records in their order).
  Document to_document() const;
};

class UndoHistory {
 public:
  // A snapshot of `doc`, sharing the records that did not change since the last capture or restore.
  UndoSnapshot capture(const Document& doc);

  // Records the current project before a change: the undo stack grows (its oldest step dropped beyond
  // UNDO_LIMIT) and the redo stack empties.
  void push(const Document& doc);
  // Exchanges the current project with the newest step of one stack, the current one going onto the
  // other; none when that stack is empty. The caller puts the returned document in place.
  std::optional<Document> undo(const Document& current);
  std::optional<Document> redo(const Document& current);
  // Both stacks emptied: another project was loaded or started.
  void clear();

  std::size_t undo_depth() const { return undo_.size(); }
  std::size_t redo_depth() const { return redo_.size(); }
  const std::deque<UndoSnapshot>& undo_stack() const { return undo_; }
  const std::deque<UndoSnapshot>& redo_stack() const { return redo_; }

 private:
  std::optional<Document> step(std::deque<UndoSnapshot>& from, std::deque<UndoSnapshot>& to,
                               const Document& current);

  std::deque<UndoSnapshot> undo_, redo_;
  // The snapshot that equals the document as last captured or restored; new captures share with it.
  UndoSnapshot last_;
};

}  // namespace kolvera

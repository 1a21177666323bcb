#pragma once
// Undo and redo stacks of whole-project snapshots. A snapshot holds what a project file holds (customer
// data, every record, the change history, the id counters) and nothing of the view or editing state.
// It holds the records by the document's own chunks (RecordMap::share), which the document copies before
// it changes them: a step costs a pointer per chunk, and fifty steps that each moved one device cost
// little more than the project itself. Nothing has to report what an edit touched.
#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <utility>

#include "model/document.h"

namespace kolvera {

inline constexpr std::size_t UNDO_LIMIT = 50;

struct UndoSnapshot {
  Project project;
  RecordMap<Node>::Shared nodes;
  RecordMap<Connection>::Shared connections;
  RecordMap<TextBox>::Shared textboxes;
  RecordMap<CanvasImage>::Shared canvas_images;
  RecordMap<Zone>::Shared zones;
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

  std::deque<UndoSnapshot> undo_, redo_;
  // The change history as last captured or restored; an equal one is shared with it.
  std::shared_ptr<const Json> last_changelog_;
};

}  // namespace kolvera

#pragma once
// The project document: the customer data, the five record containers in insertion order, the change
// history and the id counters. It is the only form in which a project leaves memory and comes back.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "common/json.h"
#include "common/result.h"
#include "model/device_icons.h"
#include "model/record_map.h"
#include "model/records.h"

namespace kolvera {

// A placed picture carries its data: changing one copies no other.
template <>
struct RecordChunk<CanvasImage> {
  static constexpr std::size_t size = 1;
};

// Each counter holds the last id given out of its kind.
struct IdCounters {
  std::int64_t node = 0, conn = 0, tb = 0, cimg = 0, zone = 0;
  bool operator==(const IdCounters&) const = default;
};

class Document {
 public:
  Project project;
  RecordMap<Node> nodes;
  RecordMap<Connection> connections;
  RecordMap<TextBox> textboxes;
  RecordMap<CanvasImage> canvas_images;
  RecordMap<Zone> zones;
  Json changelog = Json::array();  // entries {"ts", "msg"}, oldest first, passed through unchanged
  IdCounters counters;

  // Raised by every change of the records; caches derived from the model (card sizes, port cache, routes)
  // compare it to know when to rebuild.
  std::uint64_t revision() const { return revision_; }
  // Anything may have changed, records added or removed included: every cache rebuilds.
  void touch() {
    ++revision_;
    journal_.clear();
    journal_base_ = revision_;
  }
  // One record's fields changed and no record was added or removed, so caches recompute only what
  // depends on it. A device: position, texts, anything on its card. A cable: its waypoints, end ports,
  // type or texts, never which devices it joins (that is a touch()).
  void touch_node(std::int64_t id) { note(Touched::Node, id); }
  void touch_conn(std::int64_t id) { note(Touched::Conn, id); }
  // A note, zone or placed picture changed in place; no device or cable did.
  void touch_annotation() { note(Touched::Annotation, 0); }

  // What changed after `revision`: everything (a touch, a replaced document, a revision this document
  // never had, or more single changes than are kept), or the ids touched, possibly repeated.
  struct Changes {
    bool all = false;
    std::vector<std::int64_t> nodes, conns;
    bool annotations = false;  // notes, zones or pictures changed too
  };
  Changes changes_since(std::uint64_t revision) const;

  // A document that replaces another continues its revision, so caches keyed on it always rebuild.
  void continue_revision(std::uint64_t previous) {
    revision_ = std::max(revision_, previous) + 1;
    journal_.clear();
    journal_base_ = revision_;
  }

  // New records: each raises its kind's counter and takes the new value as its id.
  Node& add_node(Num x, Num y, std::string name = {});
  Connection& add_connection(std::int64_t src_id, std::int64_t dst_id);
  TextBox& add_textbox(Num x, Num y, std::string text = "Notiz");
  CanvasImage& add_canvas_image(Num x, Num y, std::string data_b64);
  Zone& add_zone(Num x, Num y);

  // Removes a device together with the cables that refer to it.
  bool remove_node(std::int64_t id);
  // The same for many devices at once, in time linear in the records. Ids that are not in the model are
  // passed over. Returns how many devices went.
  std::size_t remove_nodes(const std::unordered_set<std::int64_t>& ids);

 private:
  enum class Touched : std::uint8_t { Node, Conn, Annotation };
  struct Entry {
    std::uint64_t revision;
    Touched kind;
    std::int64_t id;
  };
  void note(Touched kind, std::int64_t id);

  std::uint64_t revision_ = 0;
  // The single changes after journal_base_, oldest first; a cache older than the base rebuilds whole.
  std::vector<Entry> journal_;
  std::uint64_t journal_base_ = 0;
};

// The project document as JSON text: Indented is the file form (project file, autosave copy), Compact the
// form of an undo snapshot. Members and records in their fixed order.
std::string project_data(const Document& doc, JsonWriter::Style style);
// The file form (Indented) written atomically to `path` (write_file_atomic) a piece at a time, so a large
// project's text is never held whole. The same bytes as project_data.
Status write_project_file(const std::string& path, const Document& doc);

// Builds a new document from a parsed project document. Every member is optional; the first error names
// the record and what is wrong, and no document results. Counters end at least at the largest stored id
// of their kind.
Result<Document> load_data(JsonElement data);
// Parses the text and loads it. The records are parsed a run at a time (model/project_text.h), so the
// load needs little beyond the text and the document; a text of another form is parsed whole. With
// `icons`, it also receives the device icons as device_icons() gives them.
Result<Document> load_data_text(std::string_view text, std::vector<DeviceIcon>* icons = nullptr);

}  // namespace kolvera

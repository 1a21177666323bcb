#pragma once
// The records of a project and their JSON records. Coordinates and sizes are world units.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/json.h"
#include "common/numbers.h"
#include "common/result.h"
#include "model/seldom.h"
#include "model/stored_kinds.h"

namespace kolvera {

// Members of a stored object beyond the ones a record knows, kept so they pass through unchanged,
// together with the order in which the object held all its members.
struct PassThrough {
  Seldom<std::vector<std::string>> order;  // none: the record's default member order (unless stored_empty)
  Json extra;  // an object of the members, or null while there are none (rows are many: no empty object each)
  StoredKinds kinds;  // known text members stored in another kind
  // An entry that cannot be used (a bridge that is not an object, or whose index is missing or not a
  // whole number): kept exactly as stored and written back so, while painters and editors skip it.
  Seldom<Json> unusable;
  // The stored object had no members at all ("{}"): none of the known members is present.
  bool stored_empty = false;
  bool operator==(const PassThrough&) const = default;

  // Whether the stored object lacked a known member (an object built in code has them all).
  bool lacks(std::string_view key) const {
    if (stored_empty) return true;
    return order && std::find(order->begin(), order->end(), key) == order->end();
  }
};

// The customer data of the whole project.
struct Project {
  static constexpr std::string_view _FIELDS[] = {"firma",   "ersteller", "kunde", "ansprechp", "adresse",
                                                 "telefon", "email",     "info",  "revision"};
  std::string firma, ersteller, kunde, ansprechp, adresse, telefon, email, info;
  std::string revision = "A";
  StoredKinds kinds;  // text members stored in another kind

  std::string* field(std::string_view name);
  const std::string* field(std::string_view name) const;
  void to_dict(JsonWriter& w) const;
  // Overwrites every field in place; a missing member becomes the empty text (the revision too).
  Status from_dict(JsonElement d);
  bool operator==(const Project&) const = default;
};

// One row of a device's patch-panel list. `richtung` holds "ankommend" or "abgehend" in every language.
struct PatchEntry {
  std::string patchfeld, port, richtung, ziel;
  PassThrough rest;

  // Older files stored a bridge as a row of its own with `type` "bruecke".
  bool is_legacy_bridge() const;
  bool operator==(const PatchEntry&) const = default;
};

// A bracket joining two rows of the same device; indexes into `patch_entries`, idx_a < idx_b.
struct PatchBridge {
  std::string label = "Brücke";
  std::int64_t idx_a = 0;
  std::int64_t idx_b = 0;
  PassThrough rest;
  // False for an entry kept only for the file (see PassThrough::unusable); its indexes are -1.
  bool usable() const { return !rest.unusable; }
  bool operator==(const PatchBridge&) const = default;
};

// A patch row as the JSON object it is stored as (members in their stored order, passed-through members
// included) and back; the reading follows the rule of a project file's rows.
Json patch_entry_json(const PatchEntry& e);
Result<PatchEntry> patch_entry_from_json(const Json& j);

struct StatusColor {
  std::string_view status;
  std::string_view color;
};

struct Node {
  std::int64_t id = 0;
  Num x, y;  // top-left corner of the card
  std::string name, haus, raum, ip, info;
  std::vector<PatchEntry> patch_entries;
  std::vector<PatchBridge> patch_bridges;
  std::string icon_b64, border_color, bg_color, kategorie;
  std::string status = "aktiv";
  StoredKinds kinds;  // text members stored in another kind

  static constexpr std::string_view BUILTIN_KATEGORIEN[] = {
      "",         "Switch", "Router",       "Firewall",   "Kamera",
      "Zentrale", "Server", "Access Point", "Patchpanel", "Sonstiges"};
  // Shared by the whole program: the built-in entries followed by the user's extra categories.
  static std::vector<std::string> KATEGORIEN;
  static constexpr StatusColor STATUS_COLORS[] = {
      {"aktiv", "#22c55e"}, {"inaktiv", "#ef4444"}, {"geplant", "#f59e0b"}};
  static std::string_view status_color(std::string_view status);

  // Raises the device counter and takes its new value as the id; an empty name becomes "Gerät <id>".
  static Node make(std::int64_t& counter, Num x, Num y, std::string name = {});
  void to_dict(JsonWriter& w) const;
  // Reads a device record (older forms included: `standort`, legacy bridge rows). Raises the counter once.
  static Result<Node> from_dict(JsonElement d, std::int64_t& counter);
  // from_dict into `out`, a default-constructed record: the load builds its records in place. Raises
  // the counter once on success; on failure `out` holds whatever was read so far.
  static Status read(JsonElement d, std::int64_t& counter, Node& out);
  bool operator==(const Node&) const = default;
};

struct CableType {
  std::string_view name;
  std::string_view color;
  std::vector<int> dash;  // dash and gap lengths; empty for a solid line
  int width;
  std::string_view label;
};
extern const std::vector<CableType> CABLE_TYPES;
// The look of a cable type; a type that is not in the table looks like "Kupfer".
const CableType& cable_style(std::string_view cable_type);
bool is_known_cable_type(std::string_view cable_type);

struct Point {
  Num x, y;
  bool operator==(const Point& o) const { return x.same(o.x) && y.same(o.y); }
};

// Where a cable end meets its device: a side ("top", "bottom", "left", "right") and t in 0..1.
struct EndPort {
  std::string edge;
  double t = 0.0;
  bool operator==(const EndPort&) const = default;
};

struct Connection {
  std::int64_t id = 0;
  std::int64_t src_id = 0, dst_id = 0;
  std::string cable_type = "Kupfer";
  std::string kabel_bezeichnung, meter, info, stecker_a, stecker_b, comment;
  std::vector<Point> waypoints;
  std::optional<EndPort> src_port, dst_port;  // none: placed automatically
  StoredKinds kinds;                          // text members stored in another kind

  static Connection make(std::int64_t& counter, std::int64_t src_id, std::int64_t dst_id);
  void to_dict(JsonWriter& w) const;
  static Result<Connection> from_dict(JsonElement d, std::int64_t& counter);
  static Status read(JsonElement d, std::int64_t& counter, Connection& out);  // as Node::read
  bool operator==(const Connection&) const = default;
};

struct TextBox {
  std::int64_t id = 0;
  Num x, y;
  std::string text = "Notiz";
  std::string color = "#facc15";
  std::optional<std::string> bg_color;
  StoredKinds kinds;  // text members stored in another kind

  static TextBox make(std::int64_t& counter, Num x, Num y, std::string text = "Notiz");
  void to_dict(JsonWriter& w) const;
  static Result<TextBox> from_dict(JsonElement d, std::int64_t& counter);
  static Status read(JsonElement d, std::int64_t& counter, TextBox& out);  // as Node::read
  bool operator==(const TextBox&) const = default;
};

struct CanvasImage {
  std::int64_t id = 0;
  Num x, y;
  std::string data_b64;
  std::string filename;
  Num width = Num(200), height = Num(150);
  std::optional<std::string> border_color;
  StoredKinds kinds;  // text members stored in another kind

  static CanvasImage make(std::int64_t& counter, Num x, Num y, std::string data_b64);
  void to_dict(JsonWriter& w) const;
  static Result<CanvasImage> from_dict(JsonElement d, std::int64_t& counter);
  static Status read(JsonElement d, std::int64_t& counter, CanvasImage& out);  // as Node::read
  bool operator==(const CanvasImage& o) const {
    return id == o.id && x.same(o.x) && y.same(o.y) && data_b64 == o.data_b64 && filename == o.filename &&
           width.same(o.width) && height.same(o.height) && border_color == o.border_color && kinds == o.kinds;
  }
};

struct Zone {
  std::int64_t id = 0;
  Num x, y;
  Num w = Num(240), h = Num(180);
  std::string label = "Zone";
  std::string color = "#4fa3f7";
  std::optional<std::string> bg_color;
  StoredKinds kinds;  // text members stored in another kind

  static Zone make(std::int64_t& counter, Num x, Num y);
  void to_dict(JsonWriter& w) const;
  static Result<Zone> from_dict(JsonElement d, std::int64_t& counter);
  static Status read(JsonElement d, std::int64_t& counter, Zone& out);  // as Node::read
  bool operator==(const Zone& o) const {
    return id == o.id && x.same(o.x) && y.same(o.y) && w.same(o.w) && h.same(o.h) && label == o.label &&
           color == o.color && bg_color == o.bg_color && kinds == o.kinds;
  }
};

}  // namespace kolvera

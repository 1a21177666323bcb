#include "model/records.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "common/text.h"
#include "model/fields.h"

namespace kolvera {

using simdjson::dom::element_type;

namespace {

bool is_object(JsonElement e) { return e.type() == element_type::OBJECT; }
bool is_array(JsonElement e) { return e.type() == element_type::ARRAY; }

void note_key(PassThrough& rest, std::string_view key) {
  std::string k(key);
  if (std::find(rest.order.begin(), rest.order.end(), k) == rest.order.end()) rest.order.push_back(std::move(k));
}

// Drops the recorded order when it is the default one, so ordinary rows carry nothing extra.
void settle_order(PassThrough& rest, std::initializer_list<std::string_view> defaults) {
  if (!rest.extra.empty()) return;
  if (rest.order.size() != defaults.size()) return;
  if (std::equal(rest.order.begin(), rest.order.end(), defaults.begin())) rest.order.clear();
}

Status not_object(std::string_view what) {
  return Status::failure(std::string(what) + " ist kein JSON-Objekt");
}

}  // namespace

// ---------------------------------------------------------------- Project

std::string* Project::field(std::string_view n) {
  return const_cast<std::string*>(static_cast<const Project*>(this)->field(n));
}

const std::string* Project::field(std::string_view n) const {
  if (n == "firma") return &firma;
  if (n == "ersteller") return &ersteller;
  if (n == "kunde") return &kunde;
  if (n == "ansprechp") return &ansprechp;
  if (n == "adresse") return &adresse;
  if (n == "telefon") return &telefon;
  if (n == "email") return &email;
  if (n == "info") return &info;
  if (n == "revision") return &revision;
  return nullptr;
}

void Project::to_dict(JsonWriter& w) const {
  w.begin_object();
  for (auto name : _FIELDS) w.member(name, *field(name));
  w.end_object();
}

Status Project::from_dict(JsonElement d) {
  if (!is_object(d)) return not_object("Kundendaten (project)");
  Project next;
  for (auto name : _FIELDS) next.field(name)->clear();
  for (auto f : JsonObject(d)) {
    if (std::string* target = next.field(f.key)) {
      if (Status st = fields::text(f.value, f.key, *target); !st) return st;
    }
  }
  *this = std::move(next);
  return {};
}

// ---------------------------------------------------------------- patch rows and bridges

bool PatchEntry::is_legacy_bridge() const {
  auto it = rest.extra.find("type");
  return it != rest.extra.end() && it->is_string() && it->get_ref<const std::string&>() == "bruecke";
}

static void write_patch_entry(JsonWriter& w, const PatchEntry& e) {
  w.begin_object();
  auto known = [&](std::string_view k) -> const std::string* {
    if (k == "patchfeld") return &e.patchfeld;
    if (k == "port") return &e.port;
    if (k == "richtung") return &e.richtung;
    if (k == "ziel") return &e.ziel;
    return nullptr;
  };
  if (e.rest.order.empty()) {
    for (auto k : {"patchfeld", "port", "richtung", "ziel"}) w.member(k, *known(k));
    for (auto it = e.rest.extra.begin(); it != e.rest.extra.end(); ++it) w.member(it.key(), it.value());
  } else {
    for (const auto& k : e.rest.order) {
      if (const std::string* v = known(k)) {
        w.member(k, *v);
      } else if (auto it = e.rest.extra.find(k); it != e.rest.extra.end()) {
        w.member(k, *it);
      }
    }
  }
  w.end_object();
}

static Status read_patch_entry(JsonElement d, PatchEntry& e) {
  if (!is_object(d)) return Status::failure("eine Zeile von „patch_entries“ ist kein JSON-Objekt");
  for (auto f : JsonObject(d)) {
    note_key(e.rest, f.key);
    std::string* target = nullptr;
    if (f.key == "patchfeld") target = &e.patchfeld;
    else if (f.key == "port") target = &e.port;
    else if (f.key == "richtung") target = &e.richtung;
    else if (f.key == "ziel") target = &e.ziel;
    if (target) {
      if (Status st = fields::text(f.value, f.key, *target); !st) return st;
    } else {
      e.rest.extra[std::string(f.key)] = to_json(f.value);
    }
  }
  settle_order(e.rest, {"patchfeld", "port", "richtung", "ziel"});
  return {};
}

static void write_bridge(JsonWriter& w, const PatchBridge& b) {
  w.begin_object();
  if (b.rest.order.empty()) {
    w.member("label", b.label);
    w.member("idx_a", b.idx_a);
    w.member("idx_b", b.idx_b);
    for (auto it = b.rest.extra.begin(); it != b.rest.extra.end(); ++it) w.member(it.key(), it.value());
  } else {
    for (const auto& k : b.rest.order) {
      if (k == "label") w.member(k, b.label);
      else if (k == "idx_a") w.member(k, b.idx_a);
      else if (k == "idx_b") w.member(k, b.idx_b);
      else if (auto it = b.rest.extra.find(k); it != b.rest.extra.end()) w.member(k, *it);
    }
  }
  w.end_object();
}

static Status read_bridge(JsonElement d, PatchBridge& b) {
  if (!is_object(d)) return Status::failure("ein Eintrag von „patch_bridges“ ist kein JSON-Objekt");
  bool has_a = false, has_b = false, has_label = false;
  for (auto f : JsonObject(d)) {
    note_key(b.rest, f.key);
    Status st;
    if (f.key == "label") {
      st = fields::text(f.value, "label", b.label);
      has_label = true;
    } else if (f.key == "idx_a") {
      st = fields::integer(f.value, "idx_a", b.idx_a);
      has_a = true;
    } else if (f.key == "idx_b") {
      st = fields::integer(f.value, "idx_b", b.idx_b);
      has_b = true;
    } else {
      b.rest.extra[std::string(f.key)] = to_json(f.value);
    }
    if (!st) return st;
  }
  if (!has_a) return fields::missing("idx_a");
  if (!has_b) return fields::missing("idx_b");
  // A bridge stored without a label keeps having none in the file; readers show "Brücke".
  if (has_label) settle_order(b.rest, {"label", "idx_a", "idx_b"});
  return {};
}

// ---------------------------------------------------------------- Node

std::vector<std::string> Node::KATEGORIEN(std::begin(Node::BUILTIN_KATEGORIEN), std::end(Node::BUILTIN_KATEGORIEN));

std::string_view Node::status_color(std::string_view status) {
  for (const auto& sc : STATUS_COLORS)
    if (sc.status == status) return sc.color;
  return "#22c55e";
}

Node Node::make(std::int64_t& counter, Num x, Num y, std::string name) {
  Node n;
  n.id = ++counter;
  n.x = x;
  n.y = y;
  n.name = name.empty() ? "Gerät " + format_int(n.id) : std::move(name);
  return n;
}

void Node::to_dict(JsonWriter& w) const {
  w.begin_object();
  w.member("id", id);
  w.member("x", x);
  w.member("y", y);
  w.member("name", name);
  w.member("haus", haus);
  w.member("raum", raum);
  w.member("ip", ip);
  w.member("info", info);
  w.key("patch_entries");
  w.begin_array();
  for (const auto& e : patch_entries) write_patch_entry(w, e);
  w.end_array();
  w.key("patch_bridges");
  w.begin_array();
  for (const auto& b : patch_bridges) write_bridge(w, b);
  w.end_array();
  w.member("icon_b64", icon_b64);
  w.member("border_color", border_color);
  w.member("bg_color", bg_color);
  w.member("kategorie", kategorie);
  w.member("status", status);
  w.end_object();
}

Result<Node> Node::from_dict(JsonElement d, std::int64_t& counter) {
  if (!is_object(d)) return Error{"Gerät ist kein JSON-Objekt"};
  Node n;
  bool has_x = false, has_y = false, has_name = false, has_id = false, has_haus = false;
  std::string standort;
  std::optional<JsonElement> rows, bridges;
  for (auto f : JsonObject(d)) {
    const std::string_view k = f.key;
    Status st;
    if (k == "id") { st = fields::integer(f.value, k, n.id); has_id = true; }
    else if (k == "x") { st = fields::number(f.value, k, n.x); has_x = true; }
    else if (k == "y") { st = fields::number(f.value, k, n.y); has_y = true; }
    else if (k == "name") { st = fields::text(f.value, k, n.name); has_name = true; }
    else if (k == "haus") { st = fields::text(f.value, k, n.haus); has_haus = true; }
    else if (k == "standort") st = fields::text(f.value, k, standort);
    else if (k == "raum") st = fields::text(f.value, k, n.raum);
    else if (k == "ip") st = fields::text(f.value, k, n.ip);
    else if (k == "info") st = fields::text(f.value, k, n.info);
    else if (k == "icon_b64") st = fields::text(f.value, k, n.icon_b64);
    else if (k == "border_color") st = fields::text(f.value, k, n.border_color);
    else if (k == "bg_color") st = fields::text(f.value, k, n.bg_color);
    else if (k == "kategorie") st = fields::text(f.value, k, n.kategorie);
    else if (k == "status") st = fields::text(f.value, k, n.status);
    else if (k == "patch_entries") rows = f.value;
    else if (k == "patch_bridges") bridges = f.value;
    if (!st) return Error{st.error};
  }
  if (!has_x) return Error{fields::missing("x").error};
  if (!has_y) return Error{fields::missing("y").error};
  if (!has_name) return Error{fields::missing("name").error};
  if (!has_id) return Error{fields::missing("id").error};
  if (!has_haus) n.haus = standort;

  std::vector<PatchEntry> stored;
  if (rows) {
    if (!is_array(*rows)) return Error{"Feld „patch_entries“ muss eine Liste sein"};
    for (JsonElement r : JsonArray(*rows)) {
      PatchEntry e;
      if (Status st = read_patch_entry(r, e); !st) return Error{st.error};
      stored.push_back(std::move(e));
    }
  }
  if (bridges) {
    if (!is_array(*bridges)) return Error{"Feld „patch_bridges“ muss eine Liste sein"};
    for (JsonElement b : JsonArray(*bridges)) {
      PatchBridge br;
      if (Status st = read_bridge(b, br); !st) return Error{st.error};
      n.patch_bridges.push_back(std::move(br));
    }
  }

  const bool legacy = std::any_of(stored.begin(), stored.end(), [](const PatchEntry& e) { return e.is_legacy_bridge(); });
  if (!legacy) {
    n.patch_entries = std::move(stored);
  } else {
    // Rows in the old form carried their bridges inline, between the two rows they join.
    std::vector<std::int64_t> entry_index(stored.size(), -1);
    for (std::size_t i = 0; i < stored.size(); ++i) {
      if (!stored[i].is_legacy_bridge()) {
        entry_index[i] = static_cast<std::int64_t>(n.patch_entries.size());
        n.patch_entries.push_back(stored[i]);
      }
    }
    for (std::size_t i = 0; i < stored.size(); ++i) {
      if (!stored[i].is_legacy_bridge()) continue;
      std::int64_t before = -1, after = -1;
      for (std::size_t j = i; j-- > 0;)
        if (entry_index[j] >= 0) {
          before = entry_index[j];
          break;
        }
      for (std::size_t j = i + 1; j < stored.size(); ++j)
        if (entry_index[j] >= 0) {
          after = entry_index[j];
          break;
        }
      if (before < 0 || after < 0) continue;
      PatchBridge br;
      if (auto it = stored[i].rest.extra.find("label"); it != stored[i].rest.extra.end()) {
        if (it->is_string()) br.label = it->get<std::string>();
        else if (it->is_null()) br.label.clear();
        else br.label = write_json(*it, JsonWriter::Style::Compact);
      }
      br.idx_a = before;
      br.idx_b = after;
      n.patch_bridges.push_back(std::move(br));
    }
  }

  const std::int64_t stored_id = n.id;
  ++counter;
  if (n.name.empty()) n.name = "Gerät " + format_int(counter);
  n.id = stored_id;
  return n;
}

// ---------------------------------------------------------------- cable types

const std::vector<CableType> CABLE_TYPES = {
    {"Kupfer", "#f4a261", {}, 2, "CU"},
    {"LWL Singlemode", "#52b788", {10, 4}, 2, "SM"},
    {"LWL Multimode", "#4fc3f7", {4, 4}, 2, "MM"},
};

const CableType& cable_style(std::string_view cable_type) {
  for (const auto& t : CABLE_TYPES)
    if (t.name == cable_type) return t;
  return CABLE_TYPES.front();
}

bool is_known_cable_type(std::string_view cable_type) {
  return std::any_of(CABLE_TYPES.begin(), CABLE_TYPES.end(), [&](const CableType& t) { return t.name == cable_type; });
}

// ---------------------------------------------------------------- Connection

Connection Connection::make(std::int64_t& counter, std::int64_t src, std::int64_t dst) {
  Connection c;
  c.id = ++counter;
  c.src_id = src;
  c.dst_id = dst;
  return c;
}

static void write_port(JsonWriter& w, std::string_view key, const std::optional<EndPort>& p) {
  w.key(key);
  if (!p) {
    w.null();
    return;
  }
  w.begin_array();
  w.value(p->edge);
  w.value(p->t);
  w.end_array();
}

void Connection::to_dict(JsonWriter& w) const {
  w.begin_object();
  w.member("id", id);
  w.member("src_id", src_id);
  w.member("dst_id", dst_id);
  w.member("cable_type", cable_type);
  w.member("kabel_bezeichnung", kabel_bezeichnung);
  w.member("meter", meter);
  w.member("info", info);
  w.member("stecker_a", stecker_a);
  w.member("stecker_b", stecker_b);
  w.key("waypoints");
  w.begin_array();
  for (const auto& p : waypoints) {
    w.begin_array();
    w.value(p.x);
    w.value(p.y);
    w.end_array();
  }
  w.end_array();
  write_port(w, "src_port", src_port);
  write_port(w, "dst_port", dst_port);
  if (!comment.empty()) w.member("comment", comment);
  w.end_object();
}

// An end port is read only from [text, number]; any other value leaves the end automatic. A position
// that is given as text must still be a number.
static Status read_port(JsonElement v, std::string_view name, std::optional<EndPort>& out) {
  out.reset();
  if (!is_array(v)) return {};
  JsonArray a(v);
  if (a.size() != 2) return {};
  JsonElement side = a.at(0).value_unsafe();
  JsonElement pos = a.at(1).value_unsafe();
  if (side.type() != element_type::STRING) return {};
  double t = 0.0;
  switch (pos.type()) {
    case element_type::INT64: t = static_cast<double>(pos.get_int64().value_unsafe()); break;
    case element_type::UINT64: t = static_cast<double>(pos.get_uint64().value_unsafe()); break;
    case element_type::DOUBLE: t = pos.get_double().value_unsafe(); break;
    case element_type::BOOL: t = pos.get_bool().value_unsafe() ? 1.0 : 0.0; break;
    case element_type::STRING: {
      std::string s = trim(pos.get_string().value_unsafe());
      auto r = std::from_chars(s.data(), s.data() + s.size(), t);
      if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) {
        return Status::failure("Position von „" + std::string(name) + "“ ist keine Zahl");
      }
      break;
    }
    default: return Status::failure("Position von „" + std::string(name) + "“ ist keine Zahl");
  }
  if (!std::isfinite(t)) return Status::failure("Position von „" + std::string(name) + "“ ist keine Zahl");
  out = EndPort{std::string(side.get_string().value_unsafe()), t};
  return {};
}

Result<Connection> Connection::from_dict(JsonElement d, std::int64_t& counter) {
  if (!is_object(d)) return Error{"Kabel ist kein JSON-Objekt"};
  Connection c;
  bool has_src = false, has_dst = false, has_id = false;
  for (auto f : JsonObject(d)) {
    const std::string_view k = f.key;
    Status st;
    if (k == "id") { st = fields::integer(f.value, k, c.id); has_id = true; }
    else if (k == "src_id") { st = fields::integer(f.value, k, c.src_id); has_src = true; }
    else if (k == "dst_id") { st = fields::integer(f.value, k, c.dst_id); has_dst = true; }
    else if (k == "cable_type") st = fields::text(f.value, k, c.cable_type);
    else if (k == "kabel_bezeichnung") st = fields::text(f.value, k, c.kabel_bezeichnung);
    else if (k == "meter") st = fields::text(f.value, k, c.meter);
    else if (k == "info") st = fields::text(f.value, k, c.info);
    else if (k == "stecker_a") st = fields::text(f.value, k, c.stecker_a);
    else if (k == "stecker_b") st = fields::text(f.value, k, c.stecker_b);
    else if (k == "comment") st = fields::text(f.value, k, c.comment);
    else if (k == "src_port") st = read_port(f.value, k, c.src_port);
    else if (k == "dst_port") st = read_port(f.value, k, c.dst_port);
    else if (k == "waypoints") {
      c.waypoints.clear();
      if (!is_array(f.value)) return Error{"Feld „waypoints“ muss eine Liste sein"};
      for (JsonElement p : JsonArray(f.value)) {
        if (!is_array(p) || JsonArray(p).size() != 2) {
          return Error{"Feld „waypoints“: jeder Punkt muss eine Liste aus zwei Zahlen sein"};
        }
        Point pt;
        JsonArray xy(p);
        if (Status s = fields::number(xy.at(0).value_unsafe(), "waypoints", pt.x); !s) return Error{s.error};
        if (Status s = fields::number(xy.at(1).value_unsafe(), "waypoints", pt.y); !s) return Error{s.error};
        c.waypoints.push_back(pt);
      }
    }
    if (!st) return Error{st.error};
  }
  if (!has_src) return Error{fields::missing("src_id").error};
  if (!has_dst) return Error{fields::missing("dst_id").error};
  if (!has_id) return Error{fields::missing("id").error};
  ++counter;
  return c;
}

// ---------------------------------------------------------------- TextBox

TextBox TextBox::make(std::int64_t& counter, Num x, Num y, std::string text) {
  TextBox t;
  t.id = ++counter;
  t.x = x;
  t.y = y;
  t.text = std::move(text);
  return t;
}

void TextBox::to_dict(JsonWriter& w) const {
  w.begin_object();
  w.member("id", id);
  w.member("x", x);
  w.member("y", y);
  w.member("text", text);
  w.member("color", color);
  if (bg_color && !bg_color->empty()) w.member("bg_color", *bg_color);
  w.end_object();
}

// Reads the members shared by the three placed kinds: id and position, both required.
template <class R, class F>
static Result<R> read_placed(JsonElement d, std::string_view what, R r, F&& other) {
  if (!is_object(d)) return Error{std::string(what) + " ist kein JSON-Objekt"};
  bool has_x = false, has_y = false, has_id = false;
  for (auto f : JsonObject(d)) {
    const std::string_view k = f.key;
    Status st;
    if (k == "id") { st = fields::integer(f.value, k, r.id); has_id = true; }
    else if (k == "x") { st = fields::number(f.value, k, r.x); has_x = true; }
    else if (k == "y") { st = fields::number(f.value, k, r.y); has_y = true; }
    else st = other(r, k, f.value);
    if (!st) return Error{st.error};
  }
  if (!has_x) return Error{fields::missing("x").error};
  if (!has_y) return Error{fields::missing("y").error};
  if (!has_id) return Error{fields::missing("id").error};
  return r;
}

Result<TextBox> TextBox::from_dict(JsonElement d, std::int64_t& counter) {
  auto r = read_placed<TextBox>(d, "Notiz", [] { TextBox t; t.text.clear(); return t; }(), [](TextBox& t, std::string_view k, JsonElement v) -> Status {
    if (k == "text") return fields::text(v, k, t.text);
    if (k == "color") return fields::text(v, k, t.color);
    if (k == "bg_color") {
      Status st = fields::optional_text(v, k, t.bg_color);
      if (t.bg_color && t.bg_color->empty()) t.bg_color.reset();
      return st;
    }
    return {};
  });
  if (r) ++counter;
  return r;
}

// ---------------------------------------------------------------- CanvasImage

CanvasImage CanvasImage::make(std::int64_t& counter, Num x, Num y, std::string data) {
  CanvasImage c;
  c.id = ++counter;
  c.x = x;
  c.y = y;
  c.data_b64 = std::move(data);
  return c;
}

void CanvasImage::to_dict(JsonWriter& w) const {
  w.begin_object();
  w.member("id", id);
  w.member("x", x);
  w.member("y", y);
  w.member("data_b64", data_b64);
  w.member("filename", filename);
  w.member("width", width);
  w.member("height", height);
  w.key("border_color");
  if (border_color) w.value(*border_color);
  else w.null();
  w.end_object();
}

Result<CanvasImage> CanvasImage::from_dict(JsonElement d, std::int64_t& counter) {
  bool has_data = false;
  auto r = read_placed<CanvasImage>(d, "Bild", CanvasImage{}, [&](CanvasImage& c, std::string_view k, JsonElement v) -> Status {
    if (k == "data_b64") {
      has_data = true;
      return fields::text(v, k, c.data_b64);
    }
    if (k == "filename") return fields::text(v, k, c.filename);
    if (k == "width") return fields::number(v, k, c.width);
    if (k == "height") return fields::number(v, k, c.height);
    if (k == "border_color") return fields::optional_text(v, k, c.border_color);
    return {};
  });
  if (!r) return r;
  if (!has_data) return Error{fields::missing("data_b64").error};
  ++counter;
  return r;
}

// ---------------------------------------------------------------- Zone

Zone Zone::make(std::int64_t& counter, Num x, Num y) {
  Zone z;
  z.id = ++counter;
  z.x = x;
  z.y = y;
  return z;
}

void Zone::to_dict(JsonWriter& w) const {
  w.begin_object();
  w.member("id", id);
  w.member("x", x);
  w.member("y", y);
  w.member("w", this->w);
  w.member("h", h);
  w.member("label", label);
  w.member("color", color);
  if (bg_color && !bg_color->empty()) w.member("bg_color", *bg_color);
  w.end_object();
}

Result<Zone> Zone::from_dict(JsonElement d, std::int64_t& counter) {
  auto r = read_placed<Zone>(d, "Zone", Zone{}, [](Zone& z, std::string_view k, JsonElement v) -> Status {
    if (k == "w") return fields::number(v, k, z.w);
    if (k == "h") return fields::number(v, k, z.h);
    if (k == "label") return fields::text(v, k, z.label);
    if (k == "color") return fields::text(v, k, z.color);
    if (k == "bg_color") {
      Status st = fields::optional_text(v, k, z.bg_color);
      if (z.bg_color && z.bg_color->empty()) z.bg_color.reset();
      return st;
    }
    return {};
  });
  if (r) ++counter;
  return r;
}

}  // namespace kolvera

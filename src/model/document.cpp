#include "model/document.h"

#include <algorithm>

#include "model/fields.h"

namespace kolvera {

using simdjson::dom::element_type;

Node& Document::add_node(Num x, Num y, std::string name) {
  touch();
  return nodes.put(Node::make(counters.node, x, y, std::move(name)));
}
Connection& Document::add_connection(std::int64_t src_id, std::int64_t dst_id) {
  touch();
  return connections.put(Connection::make(counters.conn, src_id, dst_id));
}
TextBox& Document::add_textbox(Num x, Num y, std::string text) {
  touch();
  return textboxes.put(TextBox::make(counters.tb, x, y, std::move(text)));
}
CanvasImage& Document::add_canvas_image(Num x, Num y, std::string data_b64) {
  touch();
  return canvas_images.put(CanvasImage::make(counters.cimg, x, y, std::move(data_b64)));
}
Zone& Document::add_zone(Num x, Num y) {
  touch();
  return zones.put(Zone::make(counters.zone, x, y));
}

namespace {
// Beyond this many single changes a full rebuild is as cheap as replaying them.
constexpr std::size_t JOURNAL_MAX = 1 << 16;
}  // namespace

void Document::note(Touched kind, std::int64_t id) {
  ++revision_;
  if (journal_.size() >= JOURNAL_MAX) {
    journal_.clear();
    journal_base_ = revision_;
    return;
  }
  journal_.push_back(Entry{revision_, kind, id});
}

Document::Changes Document::changes_since(std::uint64_t revision) const {
  Changes out;
  if (revision < journal_base_ || revision > revision_) {
    out.all = true;
    return out;
  }
  auto it = std::upper_bound(journal_.begin(), journal_.end(), revision,
                             [](std::uint64_t r, const Entry& e) { return r < e.revision; });
  for (; it != journal_.end(); ++it) {
    if (it->kind == Touched::Annotation)
      out.annotations = true;
    else
      (it->kind == Touched::Node ? out.nodes : out.conns).push_back(it->id);
  }
  return out;
}

bool Document::remove_node(std::int64_t id) {
  if (!nodes.erase(id)) return false;
  std::vector<std::int64_t> gone;
  for (const auto& c : connections)
    if (c.src_id == id || c.dst_id == id) gone.push_back(c.id);
  for (auto cid : gone) connections.erase(cid);
  touch();
  return true;
}

std::size_t Document::remove_nodes(const std::unordered_set<std::int64_t>& ids) {
  const std::size_t gone = nodes.erase_if([&](const Node& n) { return ids.count(n.id) != 0; });
  connections.erase_if([&](const Connection& c) { return ids.count(c.src_id) != 0 || ids.count(c.dst_id) != 0; });
  touch();
  return gone;
}

template <class Map>
static void write_records(JsonWriter& w, std::string_view key, const Map& m) {
  w.key(key);
  w.begin_array();
  for (const auto& r : m) r.to_dict(w);
  w.end_array();
}

std::string project_data(const Document& doc, JsonWriter::Style style) {
  // Icons and pictures dominate the size; reserving avoids regrowing a multi-megabyte string.
  std::size_t guess = 4096 + doc.nodes.size() * 900 + doc.connections.size() * 450;
  for (const auto& n : doc.nodes) guess += n.icon_b64.size();
  for (const auto& c : doc.canvas_images) guess += c.data_b64.size();
  JsonWriter w(style, guess);
  w.begin_object();
  w.key("project");
  doc.project.to_dict(w);
  write_records(w, "nodes", doc.nodes);
  write_records(w, "connections", doc.connections);
  write_records(w, "textboxes", doc.textboxes);
  write_records(w, "canvas_images", doc.canvas_images);
  write_records(w, "zones", doc.zones);
  w.key("changelog");
  w.value(doc.changelog);
  w.member("node_id", doc.counters.node);
  w.member("conn_id", doc.counters.conn);
  w.member("tb_id", doc.counters.tb);
  w.member("cimg_id", doc.counters.cimg);
  w.member("zone_id", doc.counters.zone);
  w.end_object();
  return w.take();
}

namespace {

// Which record failed, for the error box: the member and position, and the id where it could be read.
std::string record_label(std::string_view member, std::size_t index, JsonElement e) {
  std::string s = std::string(member) + "[" + std::to_string(index) + "]";
  if (e.type() == element_type::OBJECT) {
    auto id = JsonObject(e).at_key("id");
    if (!id.error()) {
      if (id.value_unsafe().type() == element_type::INT64) s += " (id " + format_int(id.value_unsafe().get_int64().value_unsafe()) + ")";
    }
  }
  return s;
}

template <class R>
Status load_records(JsonElement arr, std::string_view member, RecordMap<R>& into, std::int64_t& counter,
                    std::string_view counter_key) {
  if (arr.type() == element_type::NULL_VALUE) return {};
  if (arr.type() != element_type::ARRAY) return Status::failure("„" + std::string(member) + "“ muss eine Liste sein");
  JsonArray a(arr);
  into.reserve(a.size());
  std::size_t i = 0;
  for (JsonElement e : a) {
    R record;
    if (Status st = R::read(e, counter, record); !st)
      return Status::failure(record_label(member, i, e) + ": " + st.error);
    // Refused here rather than written later into a file that would not open again.
    if (record.id > fields::LOADED_ID_LIMIT)
      return Status::failure(record_label(member, i, e) + ": Feld „id“ ist zu groß");
    if (counter > fields::LOADED_ID_LIMIT)
      return Status::failure(record_label(member, i, e) + ": Feld „" + std::string(counter_key) + "“ ist zu groß");
    into.put(std::move(record));
    ++i;
  }
  return {};
}

template <class Map>
std::int64_t max_id(const Map& m) {
  std::int64_t best = 0;
  for (const auto& r : m) best = std::max(best, r.id);
  return best;
}

}  // namespace

Result<Document> load_data(JsonElement data) {
  if (data.type() != element_type::OBJECT) return Error{"Das Projektdokument ist kein JSON-Objekt."};
  Document doc;
  doc.changelog = Json::array();
  JsonObject obj(data);
  // A repeated key counts with its last value, as files written by earlier versions expect; simdjson keeps
  // every occurrence, so members are looked up by scanning.
  auto member = [&](std::string_view key) -> std::optional<JsonElement> {
    std::optional<JsonElement> found;
    for (auto f : obj)
      if (f.key == key) found = f.value;
    return found;
  };

  if (auto p = member("project")) {
    if (Status st = doc.project.from_dict(*p); !st) return Error{st.error};
  } else {
    for (auto name : Project::_FIELDS) doc.project.field(name)->clear();
  }

  struct CounterMember {
    std::string_view key;
    std::int64_t* target;
  } counters[] = {{"node_id", &doc.counters.node},
                  {"conn_id", &doc.counters.conn},
                  {"tb_id", &doc.counters.tb},
                  {"zone_id", &doc.counters.zone},
                  {"cimg_id", &doc.counters.cimg}};
  for (auto& c : counters) {
    auto v = member(c.key);
    if (!v || v->type() == element_type::NULL_VALUE) continue;
    if (Status st = fields::integer(*v, c.key, *c.target); !st) return Error{st.error};
    if (*c.target > fields::LOADED_ID_LIMIT) return Error{"Feld „" + std::string(c.key) + "“ ist zu groß"};
  }

  Status st;
  if (auto v = member("nodes"); v && !(st = load_records(*v, "nodes", doc.nodes, doc.counters.node, "node_id"))) return Error{st.error};
  if (auto v = member("connections"); v && !(st = load_records(*v, "connections", doc.connections, doc.counters.conn, "conn_id"))) return Error{st.error};
  if (auto v = member("textboxes"); v && !(st = load_records(*v, "textboxes", doc.textboxes, doc.counters.tb, "tb_id"))) return Error{st.error};
  if (auto v = member("canvas_images"); v && !(st = load_records(*v, "canvas_images", doc.canvas_images, doc.counters.cimg, "cimg_id"))) return Error{st.error};
  if (auto v = member("zones"); v && !(st = load_records(*v, "zones", doc.zones, doc.counters.zone, "zone_id"))) return Error{st.error};

  if (auto v = member("changelog"); v && v->type() != element_type::NULL_VALUE) {
    if (v->type() != element_type::ARRAY) return Error{"„changelog“ muss eine Liste sein"};
    doc.changelog = to_json(*v);
  }

  // A counter below a stored id would hand out ids that are in use.
  doc.counters.node = std::max(doc.counters.node, max_id(doc.nodes));
  doc.counters.conn = std::max(doc.counters.conn, max_id(doc.connections));
  doc.counters.tb = std::max(doc.counters.tb, max_id(doc.textboxes));
  doc.counters.cimg = std::max(doc.counters.cimg, max_id(doc.canvas_images));
  doc.counters.zone = std::max(doc.counters.zone, max_id(doc.zones));
  doc.touch();
  return doc;
}

Result<Document> load_data_text(std::string_view text) {
  // Every undo step loads a whole document: a parser kept per thread reuses its buffers. They stay as
  // large as the largest document loaded so far.
  thread_local simdjson::dom::parser parser;
  Result<JsonElement> root = parse_json_into(parser, text);
  if (!root) return Error{root.error()};
  return load_data(*root);
}

}  // namespace kolvera

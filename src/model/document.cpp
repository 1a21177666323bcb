#include "model/document.h"

#include <algorithm>

#include <cstring>
#include <exception>
#include <functional>
#include <iterator>
#include <optional>
#include <span>

#include "common/files.h"
#include "common/json_fault.h"
#include "common/parallel.h"
#include "model/device_icons.h"
#include "model/fields.h"
#include "model/project_text.h"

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
  connections.erase_if(
      [&](const Connection& c) { return ids.count(c.src_id) != 0 || ids.count(c.dst_id) != 0; });
  touch();
  return gone;
}

namespace {

// The project document in `w`; after each record, `piece` may take the text written so far and says
// false to stop (nothing more is written then).
template <class Piece>
bool write_project(JsonWriter& w, const Document& doc, const Piece& piece) {
  const auto records = [&](std::string_view key, const auto& m) {
    w.key(key);
    w.begin_array();
    for (const auto& r : m) {
      r.to_dict(w);
      if (!piece()) return false;
    }
    w.end_array();
    return true;
  };
  w.begin_object();
  w.key("project");
  doc.project.to_dict(w);
  if (!records("nodes", doc.nodes) || !records("connections", doc.connections) ||
      !records("textboxes", doc.textboxes) || !records("canvas_images", doc.canvas_images) ||
      !records("zones", doc.zones))
    return false;
  w.key("changelog");
  w.value(doc.changelog);
  w.member("node_id", doc.counters.node);
  w.member("conn_id", doc.counters.conn);
  w.member("tb_id", doc.counters.tb);
  w.member("cimg_id", doc.counters.cimg);
  w.member("zone_id", doc.counters.zone);
  w.end_object();
  return true;
}

// Pieces of about this size go to the file: large enough for few writes, small enough to stay in the
// cache and spare the project's text in memory.
constexpr std::size_t FILE_PIECE = std::size_t{1} << 20;

}  // namespace

std::string project_data(const Document& doc, JsonWriter::Style style) {
  // Icons and pictures dominate the size; reserving avoids regrowing a multi-megabyte string.
  std::size_t guess = 4096 + doc.nodes.size() * 900 + doc.connections.size() * 450;
  for (const auto& n : doc.nodes) guess += n.icon_b64.size();
  for (const auto& c : doc.canvas_images) guess += c.data_b64.size();
  JsonWriter w(style, guess);
  write_project(w, doc, [] { return true; });
  return w.take();
}

Status write_project_file(const std::string& path, const Document& doc) {
  return write_file_atomic(path, [&](const PutBytes& put) {
    JsonWriter w(JsonWriter::Style::Indented, 2 * FILE_PIECE);
    const auto piece = [&] {
      if (w.text().size() < FILE_PIECE) return true;
      const bool ok = put(w.text());
      w.clear_text();
      return ok;
    };
    if (write_project(w, doc, piece)) put(w.text());
  });
}

namespace {

// Which record failed, for the error box: the member and position, and the id where it could be read.
std::string record_label(std::string_view member, std::size_t index, JsonElement e) {
  std::string s = std::string(member) + "[" + std::to_string(index) + "]";
  if (e.type() == element_type::OBJECT) {
    auto id = JsonObject(e).at_key("id");
    if (!id.error()) {
      if (id.value_unsafe().type() == element_type::INT64)
        s += " (id " + format_int(id.value_unsafe().get_int64().value_unsafe()) + ")";
    }
  }
  return s;
}

// Reads one record into `record`, the `index`-th of `member`; the failure names the record.
template <class R>
Status read_record(JsonElement e, std::string_view member, std::size_t index, std::int64_t& counter,
                   std::string_view counter_key, R& record) {
  if (Status st = R::read(e, counter, record); !st)
    return Status::failure(record_label(member, index, e) + ": " + st.error);
  // Refused here rather than written later into a file that would not open again.
  if (record.id > fields::LOADED_ID_LIMIT)
    return Status::failure(record_label(member, index, e) + ": Feld „id“ ist zu groß");
  if (counter > fields::LOADED_ID_LIMIT)
    return Status::failure(record_label(member, index, e) + ": Feld „" + std::string(counter_key) +
                           "“ ist zu groß");
  return {};
}

// Reads `count` records, given one by one to the callback of `each`, into a container. `each(f)` calls
// f(record) in order and stops at the first failure, which it returns.
template <class R, class Each>
Status load_records(std::size_t count, Each&& each, std::string_view member, RecordMap<R>& into,
                    std::int64_t& counter, std::string_view counter_key) {
  into.reserve(count);
  std::size_t i = 0;
  return each([&](JsonElement e) -> Status {
    R record;
    if (Status st = read_record(e, member, i, counter, counter_key, record); !st) return st;
    into.put(std::move(record));
    ++i;
    return {};
  });
}

// The same for a parsed member value: null loads nothing, anything but an array is refused.
template <class R>
Status load_record_value(JsonElement arr, std::string_view member, RecordMap<R>& into, std::int64_t& counter,
                         std::string_view counter_key, const std::function<void(JsonElement)>& seen = {}) {
  if (arr.type() == element_type::NULL_VALUE) return {};
  if (arr.type() != element_type::ARRAY)
    return Status::failure("„" + std::string(member) + "“ muss eine Liste sein");
  JsonArray a(arr);
  auto each = [&](auto&& f) -> Status {
    for (JsonElement e : a) {
      if (seen) seen(e);
      if (Status st = f(e); !st) return st;
    }
    return {};
  };
  return load_records(a.size(), each, member, into, counter, counter_key);
}

template <class Map>
std::int64_t max_id(const Map& m) {
  std::int64_t best = 0;
  for (const auto& r : m) best = std::max(best, r.id);
  return best;
}

// The members of a document parsed whole.
class WholeSource {
 public:
  explicit WholeSource(JsonObject obj) : obj_(obj) {}
  // Texts that are not cut are read one member after the other.
  bool large() const { return false; }
  // A repeated key counts with its last value, as files written by earlier versions expect; simdjson
  // keeps every occurrence, so members are looked up by scanning.
  std::optional<JsonElement> member(std::string_view key) {
    std::optional<JsonElement> found;
    for (auto f : obj_)
      if (f.key == key) found = f.value;
    return found;
  }
  template <class R>
  Status records(std::string_view key, RecordMap<R>& into, std::int64_t& counter,
                 std::string_view counter_key) {
    auto v = member(key);
    return v ? load_record_value(*v, key, into, counter, counter_key) : Status{};
  }

 private:
  JsonObject obj_;
};

// A piece of a cut text that the parser refuses: the whole text is parsed instead, which says where.
struct Unsplittable {};

// Parses pieces of a cut text, one at a time, with a parser of its own thread.
class PieceParser {
 public:
  explicit PieceParser(simdjson::dom::parser& parser) : parser_(parser) {}
  // The piece, wrapped in `brackets` when given, as a parsed element valid until the next parse.
  JsonElement parse(std::string_view piece, std::string_view brackets) {
    buf_.clear();
    buf_.reserve(piece.size() + 2 + simdjson::SIMDJSON_PADDING);
    if (!brackets.empty()) buf_ += brackets[0];
    buf_.append(piece);
    if (!brackets.empty()) buf_ += brackets[1];
    auto r = parser_.parse(buf_.data(), buf_.size(), false);
    if (r.error() != simdjson::SUCCESS) throw Unsplittable{};
    return r.value_unsafe();
  }

 private:
  simdjson::dom::parser& parser_;
  std::string buf_;
};

// The parser for pieces of this thread. Every undo step loads a whole document: it keeps its buffers,
// which stay as large as the largest run of records.
simdjson::dom::parser& piece_parser() {
  thread_local simdjson::dom::parser pieces;
  if (pieces.max_depth() != JSON_MAX_DEPTH + 1 &&
      pieces.allocate(64 * 1024, JSON_MAX_DEPTH + 1) != simdjson::SUCCESS)
    throw Unsplittable{};
  return pieces;
}

// A share of a record array for one thread is at least this large: threads cost more than small ones.
constexpr std::size_t CHUNK_BYTES = KOLVERA_RECORD_CHUNK_BYTES;

// Runs [from, to) of a cut array, read as one thread's share: its records are the `first`-th on, and
// each finds the counter where the records before it left it, since every record read raises it by one.
template <class R>
struct Chunk {
  std::size_t from = 0, to = 0;
  std::size_t first = 0;
  std::size_t read = 0;   // records read, from `first` on
  std::vector<R> beyond;  // those read past the room made for all, in order
  std::vector<DeviceIcon> icons;
  Status status;              // the first refused record
  bool unsplittable = false;  // a run the parser refused, before any refused record
  std::exception_ptr thrown;  // what the reading threw, before either
};

template <class R>
void read_chunk(const std::vector<ElementRun>& runs, std::span<R* const> all, Chunk<R>& chunk,
                std::string_view member, std::int64_t counter, std::string_view counter_key,
                bool want_icons) {
  try {
    PieceParser parser(piece_parser());
    std::size_t i = chunk.first;
    for (std::size_t r = chunk.from; r < chunk.to; ++r) {
      JsonElement run = parser.parse(runs[r].text, "[]");
      if (run.type() != element_type::ARRAY) throw Unsplittable{};
      std::size_t seen = 0;
      for (JsonElement e : JsonArray(run)) {
        if (++seen > runs[r].count) throw Unsplittable{};  // more records than the cut saw
        if (!chunk.status) continue;  // the rest need only be JSON, as the whole parse demands
        if (want_icons)
          if (std::optional<DeviceIcon> icon = device_icon(e)) chunk.icons.push_back(std::move(*icon));
        R& record = i < all.size() ? *all[i] : chunk.beyond.emplace_back();
        if (Status st = read_record(e, member, i, counter, counter_key, record); !st) {
          chunk.status = std::move(st);
          continue;
        }
        ++chunk.read;
        ++i;
      }
      if (seen != runs[r].count) throw Unsplittable{};
    }
  } catch (const Unsplittable&) {
    chunk.unsplittable = true;
  } catch (...) {
    chunk.thrown = std::current_exception();
  }
}

// The records of a cut array, read in chunks side by side and put into the map in the file's order:
// the same records, counter and first failure as reading them one after the other.
template <class R>
Status read_chunks(const std::vector<ElementRun>& runs, std::string_view member, RecordMap<R>& into,
                   std::int64_t& counter, std::string_view counter_key, std::vector<DeviceIcon>* icons) {
  std::size_t total = 0, records = 0;
  for (const ElementRun& r : runs) total += r.text.size(), records += r.count;
  const std::size_t count = std::clamp<std::size_t>(total / CHUNK_BYTES, 1, parallel_threads());
  std::vector<Chunk<R>> chunks(count);
  std::size_t at = 0, bytes = 0, first = 0;
  for (std::size_t k = 0; k < count; ++k) {
    chunks[k].from = at;
    chunks[k].first = first;
    const std::size_t until = total * (k + 1) / count;
    while (at < runs.size() && (k + 1 == count || bytes < until)) {
      bytes += runs[at].text.size();
      first += runs[at++].count;
    }
    chunks[k].to = at;
  }
  // Records are read in their final places, since moving a large project's records over cost more than
  // reading them; but room is made only for as many as the text can hold at twice its size, so that an
  // array of a million zeros, refused at its first one, does not cost a million records first. Records
  // past that room (only where records are very short) are kept by their chunk.
  const std::span<R* const> all = into.fill(std::min(records, 2 * total / sizeof(R) + 1));
  const std::int64_t base = counter;
  const auto job = [&](std::size_t k) {
    read_chunk(runs, all, chunks[k], member, base + static_cast<std::int64_t>(chunks[k].first), counter_key,
               icons != nullptr);
  };
  // A chunk keeps what it met, so nothing is thrown out of the jobs.
  parallel_ranges(count, 1, [&](std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to; ++k) job(k);
  });

  // Every chunk checked the whole of its runs: a refusal stands only where the text is JSON throughout.
  for (Chunk<R>& c : chunks) {
    if (c.thrown) std::rethrow_exception(c.thrown);
    if (c.unsplittable) throw Unsplittable{};
  }
  Status status;
  std::size_t kept = 0;
  for (Chunk<R>& c : chunks) {
    if (icons)
      icons->insert(icons->end(), std::make_move_iterator(c.icons.begin()),
                    std::make_move_iterator(c.icons.end()));
    kept = c.first + c.read;
    if (!c.status) {
      status = std::move(c.status);
      break;
    }
  }
  counter = base + static_cast<std::int64_t>(kept);
  const std::size_t placed = std::min(all.size(), kept);
  std::vector<R> rest;
  for (Chunk<R>& c : chunks) {
    if (placed + rest.size() == kept) break;
    const std::size_t take = std::min(c.beyond.size(), kept - placed - rest.size());
    rest.insert(rest.end(), std::make_move_iterator(c.beyond.begin()),
                std::make_move_iterator(c.beyond.begin() + static_cast<std::ptrdiff_t>(take)));
  }
  into.finish_fill(placed, std::move(rest));
  return status;
}

// The members of a text cut by split_members; every piece parsed on its own with one small parser.
class SplitSource {
 public:
  SplitSource(const std::vector<TextMember>& members, std::vector<DeviceIcon>* icons)
      : members_(members), parser_(piece_parser()), icons_(icons), used_(members.size(), 0) {}

  std::optional<JsonElement> member(std::string_view key) {
    const TextMember* m = find(key);
    if (!m) return std::nullopt;
    return parser_.parse(m->value, "");
  }

  // Whether the records are many enough to be worth reading members side by side.
  bool large() const {
    std::size_t bytes = 0;
    for (const TextMember& m : members_) bytes += m.value.size();
    return bytes >= CHUNK_BYTES;
  }

  // The members the load does not read must still be JSON, as the whole parse demands. Arrays are
  // parsed a run at a time, so that this costs no more than reading them.
  void check_the_rest() {
    for (std::size_t i = 0; i < members_.size(); ++i) {
      if (used_[i]) continue;
      if (!members_[i].runs) {
        (void)parser_.parse(members_[i].value, "");
        continue;
      }
      for (const ElementRun& r : *members_[i].runs) {
        JsonElement run = parser_.parse(r.text, "[]");
        if (run.type() != element_type::ARRAY || JsonArray(run).size() != r.count) throw Unsplittable{};
      }
    }
  }

  template <class R>
  Status records(std::string_view key, RecordMap<R>& into, std::int64_t& counter,
                 std::string_view counter_key) {
    const TextMember* m = find(key);
    if (!m) return {};
    if (m->value.front() != '[') {
      // With a parser of the calling thread: record members may be read side by side.
      PieceParser own(piece_parser());
      return load_record_value(own.parse(m->value, ""), key, into, counter, counter_key);
    }
    if (!m->runs) throw Unsplittable{};
    return read_chunks(*m->runs, key, into, counter, counter_key,
                       icons_ && key == "nodes" ? icons_ : nullptr);
  }

 private:
  const TextMember* find(std::string_view key) {
    for (std::size_t i = 0; i < members_.size(); ++i)
      if (members_[i].key == key) {
        used_[i] = 1;
        return &members_[i];
      }
    return nullptr;
  }

  const std::vector<TextMember>& members_;
  PieceParser parser_;
  std::vector<DeviceIcon>* icons_;
  std::vector<char> used_;  // by member: read by the load (one byte each, as threads set them)
};

template <class Source>
Result<Document> load_from(Source& src) {
  Document doc;
  doc.changelog = Json::array();

  if (auto p = src.member("project")) {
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
    auto v = src.member(c.key);
    if (!v || v->type() == element_type::NULL_VALUE) continue;
    if (Status st = fields::integer(*v, c.key, *c.target); !st) return Error{st.error};
    if (*c.target > fields::LOADED_ID_LIMIT) return Error{"Feld „" + std::string(c.key) + "“ ist zu groß"};
  }

  Status st;
  // Devices and cables are the bulk of a project and depend on nothing of each other: read side by side.
  // Which refusal is reported first stays as in the file's order.
  Status cables;
  const auto devices = [&] { st = src.records("nodes", doc.nodes, doc.counters.node, "node_id"); };
  const auto links = [&] {
    cables = src.records("connections", doc.connections, doc.counters.conn, "conn_id");
  };
  if (src.large())
    side_by_side(devices, links);
  else
    devices(), links();
  if (!st) return Error{st.error};
  if (!cables) return Error{cables.error};
  if (!(st = src.records("textboxes", doc.textboxes, doc.counters.tb, "tb_id"))) return Error{st.error};
  if (!(st = src.records("canvas_images", doc.canvas_images, doc.counters.cimg, "cimg_id")))
    return Error{st.error};
  if (!(st = src.records("zones", doc.zones, doc.counters.zone, "zone_id"))) return Error{st.error};

  if (auto v = src.member("changelog"); v && v->type() != element_type::NULL_VALUE) {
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

}  // namespace

Result<Document> load_data(JsonElement data) {
  if (data.type() != element_type::OBJECT) return Error{"Das Projektdokument ist kein JSON-Objekt."};
  WholeSource src{JsonObject(data)};
  return load_from(src);
}

Result<Document> load_data_text(std::string_view text, std::vector<DeviceIcon>* icons) {
  if (icons) icons->clear();
  if (text.size() < 3 || std::memcmp(text.data(), "\xEF\xBB\xBF", 3) != 0) {
    if (std::optional<std::vector<TextMember>> members = split_members(text)) {
      try {
        SplitSource src(*members, icons);
        Result<Document> doc = load_from(src);
        // A refusal is reported as the whole parse would report it: a syntax fault further on comes
        // first there.
        src.check_the_rest();
        if (!doc && icons) icons->clear();
        return doc;
      } catch (const Unsplittable&) {
      }
      if (icons) icons->clear();
    }
  }
  // The parser's buffers are several times the text's size, and a fault is found without them: a hostile
  // text (nesting beyond the limit, say) is refused for no more than its scan.
  if (text.size() < 3 || std::memcmp(text.data(), "\xEF\xBB\xBF", 3) != 0)
    if (std::optional<std::string> fault = json_fault_message(text)) return Error{*fault};
  // The parser for whole texts is used only for texts that are not cut (and keeps the size of the
  // largest of them).
  thread_local simdjson::dom::parser parser;
  Result<JsonElement> root = parse_json_into(parser, text);
  if (!root) return Error{root.error()};
  Result<Document> doc = load_data(*root);
  if (doc && icons) *icons = device_icons(*root);
  return doc;
}

}  // namespace kolvera

/*
 * Turns the project's records into JSON and back. A read walks the members of an object once,
 * matches each name, converts its value through fields:: and checks for required members only
 * after the walk, since members may stand in any order. Values whose stored form matters are noted
 * in the record's kinds; patch rows and bridges also keep their member order and unknown members,
 * so that saving gives back what was loaded. The counter holds the last number given: make takes
 * its new id from it, and a successful read of a record with an id steps it once.
 */
#include "model/records.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "common/text.h"
#include "model/fields.h"

namespace kolvera {

using simdjson::dom::element_type;

namespace {

bool is_object(JsonElement e) {
  return e.type() == element_type::OBJECT;
}
bool is_array(JsonElement e) {
  return e.type() == element_type::ARRAY;
}

// Finds a member name in a record's table of known names. Stored records list their members in the
// written order almost always, so the search starts just after the member found last: one comparison
// per member instead of a chain of them.
class KeyMatcher {
 public:
  // The table is held by pointer, not copied, so it must outlive the matcher; the tables used here
  // are static.
  template <std::size_t N>
  explicit KeyMatcher(const std::string_view (&names)[N]) : names_(names), n_(N) {}
  // Index into the table, or -1 for a name it does not hold.
  int find(std::string_view key) {
    // The walk wraps round at the end, so a name is compared with each entry at most once. With
    // four names and "port" found last, next_ is 2: "richtung" matches at once, while "patchfeld"
    // takes three comparisons (2, 3, 0). An unknown name costs a full round and leaves next_ as it
    // was.
    std::size_t i = next_;
    for (std::size_t step = 0; step < n_; ++step) {
      if (names_[i] == key) {
        next_ = i + 1 == n_ ? 0 : i + 1;
        return static_cast<int>(i);
      }
      i = i + 1 == n_ ? 0 : i + 1;
    }
    return -1;
  }

 private:
  const std::string_view* names_;
  std::size_t n_;
  std::size_t next_ = 0;
};

// Records the member order of a stored object only once it departs from the default order, so the
// ordinary row costs no allocation. The keys seen are views into the parsed document, which outlives
// the tracker; a set of them keeps a row of many members linear.
class OrderTracker {
 public:
  template <std::size_t N>
  OrderTracker(PassThrough& rest, const std::string_view (&defaults)[N])
      : rest_(rest), defaults_(defaults), n_(N) {}
  // To be called for every member, known or not, in stored order. With the defaults of a patch row
  // and the stored keys patchfeld, ziel, port, the first one moves pos_ to 1; "ziel" is not the
  // expected "port", so the order starts as [patchfeld] and then takes ziel and port. An unknown
  // member after all four defaults also ends the default order.
  void see(std::string_view key) {
    if (in_default_) {
      if (pos_ < n_ && defaults_[pos_] == key) {
        ++pos_;
        return;
      }
      in_default_ = false;
      // The members matched so far were only counted; they are written out now, and into seen_
      // too, so that a later repeat of one is not listed twice.
      rest_.order = std::vector<std::string>(defaults_, defaults_ + pos_);
      seen_.insert(defaults_, defaults_ + pos_);
    }
    if (seen_.insert(key).second) rest_.order->emplace_back(key);
  }
  // A stored object that stopped early lacks members: its order says which it has.
  void finish() {
    // A row of patchfeld and port alone ends with pos_ 2 of 4 and gets just these two as its
    // order. A full row (pos_ equal to n_) gets none, which the writers take as the default order.
    if (in_default_ && pos_ > 0 && pos_ < n_)
      rest_.order = std::vector<std::string>(defaults_, defaults_ + pos_);
    // An object without members has no order to record, so this flag is what tells it from a new
    // record.
    if (in_default_ && pos_ == 0) rest_.stored_empty = true;
  }

 private:
  PassThrough& rest_;
  const std::string_view* defaults_;
  std::size_t n_;
  std::size_t pos_ = 0;
  bool in_default_ = true;
  std::unordered_set<std::string_view> seen_;
};

// Collects the members a record does not know in stored order, a repeated one with its last value at
// its first place, in time linear in their number (the JSON object's own lookups are linear scans).
class ExtraMembers {
 public:
  explicit ExtraMembers(Json& extra) : extra_(extra) {}
  void add(std::string_view key, JsonElement value) {
    // The extras become an object with the first unknown member; a record without any keeps the
    // value it had. index_ starts empty, so the record must hold no extras when reading begins.
    if (!extra_.is_object()) extra_ = Json::object();
    auto& members = extra_.get_ref<Json::object_t&>();
    // The index is the place the member is about to take. Because index_ has already ruled out a
    // repeat, the append can go straight to the container and skip the object's own search.
    auto [it, fresh] = index_.try_emplace(key, members.size());
    if (fresh)
      members.Json::object_t::Container::emplace_back(std::string(key), to_json(value));
    else
      (members.begin() + static_cast<std::ptrdiff_t>(it->second))->second = to_json(value);
  }

 private:
  Json& extra_;
  std::unordered_map<std::string_view, std::size_t> index_;
};

// Walks a record's unknown members along its stored order. Both hold them in first-seen order, so the
// next unknown key is almost always the next member; a search is the fallback once they were edited.
class ExtraCursor {
 public:
  explicit ExtraCursor(const Json& extra) : extra_(extra), next_(extra.begin()) {}
  const Json* find(const std::string& key) {
    // Only a direct hit moves next_; the search below leaves it where it stands. If "b" was
    // removed from the extras a, b, c, the stored order still asks for it: the search finds
    // nothing, next_ stays on "c", and the next call hits directly again.
    if (next_ != extra_.end() && next_.key() == key) return &*next_++;
    auto it = extra_.find(key);
    return it == extra_.end() ? nullptr : &*it;
  }

 private:
  const Json& extra_;
  Json::const_iterator next_;
};

constexpr std::string_view kPatchKeys[] = {"patchfeld", "port", "richtung", "ziel"};
constexpr std::string_view kBridgeKeys[] = {"label", "idx_a", "idx_b"};

// from_dict on top of read: a new record, or the error.
template <class R>
Result<R> read_fresh(JsonElement d, std::int64_t& counter) {
  // A failed read drops the half-filled record, and the counter has not moved, because the reads
  // step it only after their last check.
  R r;
  if (Status st = R::read(d, counter, r); !st) return Error{std::move(st.error)};
  return r;
}

Status not_object(std::string_view what) {
  return Status::failure(std::string(what) + " ist kein JSON-Objekt");
}

}  // namespace

// ---------------------------------------------------------------- Project

std::string* Project::field(std::string_view n) {
  // The lookup lives in the const overload. Casting the const away is valid because this overload
  // runs on a non-const object.
  return const_cast<std::string*>(static_cast<const Project*>(this)->field(n));
}

// to_dict and from_dict dereference the result for every name in _FIELDS, so a name added there
// needs a line here. For any other name the result is null, which from_dict uses to pass over
// unknown members.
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
  for (auto name : _FIELDS) write_text_member(w, name, *field(name), kinds);
  w.end_object();
}

Status Project::from_dict(JsonElement d) {
  if (!is_object(d)) return not_object("Kundendaten (project)");
  // The values go into a separate project that replaces this one only at the end, so a field that
  // fails leaves the present data as it was.
  Project next;
  // A member missing from the file ends up empty, not at the text a new Project starts with.
  for (auto name : _FIELDS) next.field(name)->clear();
  for (auto f : JsonObject(d)) {
    if (std::string* target = next.field(f.key)) {
      if (Status st = fields::text(f.value, f.key, *target, next.kinds); !st) return st;
    }
  }
  *this = std::move(next);
  return {};
}

// ---------------------------------------------------------------- patch rows and bridges

bool PatchEntry::is_legacy_bridge() const {
  // "type" is not among the four known names of a row, so the reader leaves it in the extras, and
  // there it is looked up.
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
  const StoredKinds& kinds = e.rest.kinds;
  // A row without a recorded order, such as one made in the program or stored in full default
  // order, is written with all four texts first and its extras after them.
  if (!e.rest.order && !e.rest.stored_empty) {
    for (auto k : {"patchfeld", "port", "richtung", "ziel"}) write_text_member(w, k, *known(k), kinds);
    for (auto it = e.rest.extra.begin(); it != e.rest.extra.end(); ++it) w.member(it.key(), it.value());
  } else {
    ExtraCursor extra(e.rest.extra);
    bool has[4] = {false, false, false, false};
    static const std::vector<std::string> none;  // an empty stored object
    // Without an order this branch is reached only for a row stored as {}; nothing is walked then,
    // and only texts set since are written below.
    for (const auto& k : e.rest.order ? *e.rest.order : none) {
      if (const std::string* v = known(k)) {
        write_text_member(w, k, *v, kinds);
        // known returns the address of one of e's own strings, so comparing addresses tells which
        // of the four was written.
        has[v == &e.patchfeld ? 0 : v == &e.port ? 1 : v == &e.richtung ? 2 : 3] = true;
      } else if (const Json* x = extra.find(k)) {
        // A name in the order whose extra member has been removed since is passed over.
        w.member(k, *x);
      }
    }
    // A row stored without some of the four keeps lacking them, unless a value was set since.
    int i = 0;
    for (auto k : {"patchfeld", "port", "richtung", "ziel"}) {
      // For a row stored with patchfeld and port whose ziel is now "A3", the output is patchfeld,
      // port, ziel; the empty richtung stays out.
      if (!has[i++] && !known(k)->empty()) w.member(k, *known(k));
    }
  }
  w.end_object();
}

static Status read_patch_entry(JsonElement d, PatchEntry& e) {
  if (!is_object(d)) return Status::failure("eine Zeile von „patch_entries“ ist kein JSON-Objekt");
  // The three helpers write into e.rest, and both the order and the extras build on it being
  // empty, so e has to be a new entry.
  OrderTracker order(e.rest, kPatchKeys);
  KeyMatcher keys(kPatchKeys);
  ExtraMembers extra(e.rest.extra);
  for (auto f : JsonObject(d)) {
    // This comes before the name is matched, so that unknown members also get their place in the
    // order.
    order.see(f.key);
    std::string* target = nullptr;
    switch (keys.find(f.key)) {
      case 0:
        target = &e.patchfeld;
        break;
      case 1:
        target = &e.port;
        break;
      case 2:
        target = &e.richtung;
        break;
      case 3:
        target = &e.ziel;
        break;
      default:
        break;
    }
    if (target) {
      if (Status st = fields::text(f.value, f.key, *target, e.rest.kinds); !st) return st;
    } else {
      extra.add(f.key, f.value);
    }
  }
  order.finish();
  return {};
}

Json patch_entry_json(const PatchEntry& e) {
  // Going through the writer gives the copy the same member order and stored kinds as the saved
  // file.
  JsonWriter w(JsonWriter::Style::Compact);
  write_patch_entry(w, e);
  return Json::parse(w.text());
}

Result<PatchEntry> patch_entry_from_json(const Json& j) {
  // The reader takes parsed elements, hence the detour through text. parsed owns what those
  // elements point into and has to stay alive until the read is done.
  auto parsed = parse_json(write_json(j, JsonWriter::Style::Compact));
  if (!parsed) return Error{parsed.error()};
  PatchEntry e;
  if (Status st = read_patch_entry(parsed->root(), e); !st) return Error{st.error};
  return e;
}

static void write_bridge(JsonWriter& w, const PatchBridge& b) {
  // An entry kept whole goes out as it came in; its label and indices are placeholders then and
  // are not looked at.
  if (b.rest.unusable) {
    w.value(*b.rest.unusable);
    return;
  }
  w.begin_object();
  // There is no case for a bridge stored as {}: it lacks both indices, so read_bridge has kept it
  // whole.
  if (!b.rest.order) {
    write_text_member(w, "label", b.label, b.rest.kinds);
    w.member("idx_a", b.idx_a);
    w.member("idx_b", b.idx_b);
    for (auto it = b.rest.extra.begin(); it != b.rest.extra.end(); ++it) w.member(it.key(), it.value());
  } else {
    ExtraCursor extra(b.rest.extra);
    bool stored_label = false;
    for (const auto& k : *b.rest.order) {
      if (k == "label")
        write_text_member(w, k, b.label, b.rest.kinds), stored_label = true;
      else if (k == "idx_a")
        w.member(k, b.idx_a);
      else if (k == "idx_b")
        w.member(k, b.idx_b);
      else if (const Json* x = extra.find(k))
        w.member(k, *x);
    }
    // Stored without a label (shown as "Brücke"): a label given since must not be lost.
    if (!stored_label && b.label != "Brücke") w.member("label", b.label);
  }
  w.end_object();
}

// A bracket index the painters can use: a whole number (also as a real without fraction).
static bool usable_index(JsonElement v) {
  // Only success counts here and the message is thrown away, so the field name can stay empty.
  std::int64_t i = 0;
  return fields::integer(v, "", i).ok();
}

// Bridges are read as they are: an entry that cannot be used is kept whole instead of failing the load.
static Status read_bridge(JsonElement d, PatchBridge& b) {
  // Reports success, so one odd bridge does not stop the load. For {"idx_a": 0} both indices end
  // at -1 and the object itself goes into unusable. Resetting b drops what was read so far; the
  // helpers below refer to parts of b, which is assigned in place, so their references stay valid.
  const auto keep_whole = [&] {
    b = PatchBridge{};
    b.idx_a = b.idx_b = -1;
    b.rest.unusable = to_json(d);
    return Status{};
  };
  if (!is_object(d)) return keep_whole();
  bool has_a = false, has_b = false;
  OrderTracker order(b.rest, kBridgeKeys);
  KeyMatcher keys(kBridgeKeys);
  ExtraMembers extra(b.rest.extra);
  for (auto f : JsonObject(d)) {
    order.see(f.key);
    switch (keys.find(f.key)) {
      case 0:
        // A list or an object cannot serve as a label, so the whole entry is kept. For other
        // values the status is dropped, so a label cannot fail the load.
        if (f.value.is_array() || f.value.is_object()) return keep_whole();
        (void)fields::text(f.value, "label", b.label, b.rest.kinds);
        break;
      case 1:
        // The value is tested first because the status of the conversion itself is ignored; an
        // index that is no whole number must not pass as if it had been read.
        if (!usable_index(f.value)) return keep_whole();
        (void)fields::integer(f.value, "idx_a", b.idx_a);
        has_a = true;
        break;
      case 2:
        if (!usable_index(f.value)) return keep_whole();
        (void)fields::integer(f.value, "idx_b", b.idx_b);
        has_b = true;
        break;
      default:
        extra.add(f.key, f.value);
        break;
    }
  }
  // Both indices are required. This check stands before order.finish(), so an entry kept whole is
  // left with an empty rest apart from unusable.
  if (!has_a || !has_b) return keep_whole();
  // A bridge stored without a label keeps having none in the file (its order lacks it); readers show
  // "Brücke".
  order.finish();
  return {};
}

// ---------------------------------------------------------------- Node

std::vector<std::string> Node::KATEGORIEN(std::begin(Node::BUILTIN_KATEGORIEN),
                                          std::end(Node::BUILTIN_KATEGORIEN));

std::string_view Node::status_color(std::string_view status) {
  for (const auto& sc : STATUS_COLORS)
    if (sc.status == status) return sc.color;
  // A status missing from the table still gets a colour, so callers have no empty result to
  // handle.
  return "#22c55e";
}

Node Node::make(std::int64_t& counter, Num x, Num y, std::string name) {
  Node n;
  // Stepping before use makes the counter the last number given: with a counter of 7 the device
  // gets id 8 and, without a name, is called "Gerät 8".
  n.id = ++counter;
  n.x = x;
  n.y = y;
  n.name = name.empty() ? "Gerät " + format_int(n.id) : std::move(name);
  return n;
}

// The members go out in the order of the table in Node::read, which keeps its name search at one
// comparison per member. "standort" is not written: reading has already moved its text into haus.
void Node::to_dict(JsonWriter& w) const {
  w.begin_object();
  w.member("id", id);
  w.member("x", x);
  w.member("y", y);
  write_text_member(w, "name", name, kinds);
  write_text_member(w, "haus", haus, kinds);
  write_text_member(w, "raum", raum, kinds);
  write_text_member(w, "ip", ip, kinds);
  write_text_member(w, "info", info, kinds);
  w.key("patch_entries");
  w.begin_array();
  for (const auto& e : patch_entries) write_patch_entry(w, e);
  w.end_array();
  w.key("patch_bridges");
  w.begin_array();
  for (const auto& b : patch_bridges) write_bridge(w, b);
  w.end_array();
  write_text_member(w, "icon_b64", icon_b64, kinds);
  write_text_member(w, "border_color", border_color, kinds);
  write_text_member(w, "bg_color", bg_color, kinds);
  write_text_member(w, "kategorie", kategorie, kinds);
  write_text_member(w, "status", status, kinds);
  w.end_object();
}

Result<Node> Node::from_dict(JsonElement d, std::int64_t& counter) {
  return read_fresh<Node>(d, counter);
}

Status Node::read(JsonElement d, std::int64_t& counter, Node& n) {
  if (!is_object(d)) return Status::failure("Gerät ist kein JSON-Objekt");
  bool has_x = false, has_y = false, has_name = false, has_id = false, has_haus = false;
  // Held aside until all members are seen, because haus may still follow and takes precedence.
  std::string standort;
  // The lists are only noted during the walk and read after the required members are checked. If
  // one of these members is repeated, the last one replaces the earlier instead of adding to it.
  std::optional<JsonElement> rows, bridges;
  // In the written order; the older `standort` last.
  static constexpr std::string_view kKeys[] = {"id",
                                               "x",
                                               "y",
                                               "name",
                                               "haus",
                                               "raum",
                                               "ip",
                                               "info",
                                               "patch_entries",
                                               "patch_bridges",
                                               "icon_b64",
                                               "border_color",
                                               "bg_color",
                                               "kategorie",
                                               "status",
                                               "standort"};
  // The case numbers below are places in kKeys. A name inserted in the middle shifts every case
  // after it, so table and switch have to change together.
  KeyMatcher keys(kKeys);
  for (auto f : JsonObject(d)) {
    const std::string_view k = f.key;
    std::string* text = nullptr;  // most members are texts: read below, with one error path
    Num* number = nullptr;
    switch (keys.find(k)) {
      case 0:
        if (Status st = fields::integer(f.value, k, n.id); !st) return st;
        has_id = true;
        break;
      case 1:
        number = &n.x;
        has_x = true;
        break;
      case 2:
        number = &n.y;
        has_y = true;
        break;
      case 3:
        text = &n.name;
        has_name = true;
        break;
      case 4:
        text = &n.haus;
        has_haus = true;
        break;
      case 5:
        text = &n.raum;
        break;
      case 6:
        text = &n.ip;
        break;
      case 7:
        text = &n.info;
        break;
      case 8:
        rows = f.value;
        break;
      case 9:
        bridges = f.value;
        break;
      case 10:
        text = &n.icon_b64;
        break;
      case 11:
        text = &n.border_color;
        break;
      case 12:
        text = &n.bg_color;
        break;
      case 13:
        text = &n.kategorie;
        break;
      case 14:
        text = &n.status;
        break;
      case 15:
        text = &standort;
        break;
      default:
        break;  // members a device does not know are dropped
    }
    // standort is read without n.kinds, as no member of that name is written back whose stored
    // form would have to be kept.
    if (text == &standort) {
      if (Status st = fields::text(f.value, k, *text); !st) return st;
    } else if (text) {
      if (Status st = fields::text(f.value, k, *text, n.kinds); !st) return st;
    } else if (number) {
      if (Status st = fields::number(f.value, k, *number); !st) return st;
    }
  }
  if (!has_x) return fields::missing("x");
  if (!has_y) return fields::missing("y");
  if (!has_name) return fields::missing("name");
  if (!has_id) return fields::missing("id");
  // What counts is that haus is present, not that it has text: a stored empty haus wins over
  // standort.
  if (!has_haus) n.haus = standort;

  // The rows are collected here first, because old bridges among them are placed by their
  // neighbours and must not end up as rows of the device.
  std::vector<PatchEntry> stored;
  if (rows) {
    if (!is_array(*rows)) return Status::failure("Feld „patch_entries“ muss eine Liste sein");
    for (JsonElement r : JsonArray(*rows)) {
      PatchEntry e;
      if (Status st = read_patch_entry(r, e); !st) return st;
      stored.push_back(std::move(e));
    }
  }
  if (bridges) {
    if (!is_array(*bridges)) return Status::failure("Feld „patch_bridges“ muss eine Liste sein");
    for (JsonElement b : JsonArray(*bridges)) {
      PatchBridge br;
      // read_bridge keeps what it cannot use and reports success, so an odd entry still becomes an
      // element of the list, in its place.
      if (Status st = read_bridge(b, br); !st) return st;
      n.patch_bridges.push_back(std::move(br));
    }
  }

  const bool legacy =
      std::any_of(stored.begin(), stored.end(), [](const PatchEntry& e) { return e.is_legacy_bridge(); });
  if (!legacy) {
    n.patch_entries = std::move(stored);
  } else {
    // Rows in the old form carried their bridges inline, between the two rows they join.
    std::vector<std::int64_t> entry_index(stored.size(), -1);
    // The first pass numbers the real rows, the second places the bridges by those numbers. Rows
    // A, bridge, B, bridge, C give entry_index 0, -1, 1, -1, 2; the first bridge then joins 0 and
    // 1, the second 1 and 2. One pass would not do, as the row after a bridge would have no number
    // yet.
    for (std::size_t i = 0; i < stored.size(); ++i) {
      if (!stored[i].is_legacy_bridge()) {
        entry_index[i] = static_cast<std::int64_t>(n.patch_entries.size());
        // Copied, not moved: the second pass looks at stored[i] again to tell rows from bridges.
        n.patch_entries.push_back(stored[i]);
      }
    }
    for (std::size_t i = 0; i < stored.size(); ++i) {
      if (!stored[i].is_legacy_bridge()) continue;
      std::int64_t before = -1, after = -1;
      // The test comes before the decrement, so the unsigned j runs from i - 1 down to 0, and not
      // at all for i = 0. Other bridges are skipped on the way: in A, bridge, bridge, B both join
      // 0 and 1.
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
      // A bridge before the first row or after the last has nothing to join on one side and is
      // dropped.
      if (before < 0 || after < 0) continue;
      PatchBridge br;
      // The row reader does not know "label", so it is among the extras. A number such as 12
      // becomes the text "12", null an empty label, and a missing label leaves the default of a
      // new bridge.
      if (auto it = stored[i].rest.extra.find("label"); it != stored[i].rest.extra.end()) {
        if (it->is_string())
          br.label = it->get<std::string>();
        else if (it->is_null())
          br.label.clear();
        else
          br.label = write_json(*it, JsonWriter::Style::Compact);
      }
      br.idx_a = before;
      br.idx_b = after;
      // Converted bridges come after those read from patch_bridges, whose places in the list do
      // not change.
      n.patch_bridges.push_back(std::move(br));
    }
  }

  const std::int64_t stored_id = n.id;
  ++counter;
  // The made-up name takes the stepped counter, not the stored id: a counter of 4 and a stored id
  // of 12 give "Gerät 5" with id 12.
  if (n.name.empty()) n.name = "Gerät " + format_int(counter);
  n.id = stored_id;
  return {};
}

// ---------------------------------------------------------------- cable types

const std::vector<CableType> CABLE_TYPES = {
    {"Kupfer", "#f4a261", {}, 2, "CU"},
    {"LWL Singlemode", "#52b788", {10, 4}, 2, "SM"},
    {"LWL Multimode", "#4fc3f7", {4, 4}, 2, "MM"},
};

// An unknown type is drawn like the first entry, "Kupfer", and the result refers into the table,
// so nothing is copied. Use is_known_cable_type to tell a fallback from a real match.
const CableType& cable_style(std::string_view cable_type) {
  for (const auto& t : CABLE_TYPES)
    if (t.name == cable_type) return t;
  return CABLE_TYPES.front();
}

bool is_known_cable_type(std::string_view cable_type) {
  return std::any_of(CABLE_TYPES.begin(), CABLE_TYPES.end(),
                     [&](const CableType& t) { return t.name == cable_type; });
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
  // An end without a port is written as null, which read_port turns back into no port.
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
  write_text_member(w, "cable_type", cable_type, kinds);
  write_text_member(w, "kabel_bezeichnung", kabel_bezeichnung, kinds);
  write_text_member(w, "meter", meter, kinds);
  write_text_member(w, "info", info, kinds);
  write_text_member(w, "stecker_a", stecker_a, kinds);
  write_text_member(w, "stecker_b", stecker_b, kinds);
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
  // The member is left out only if the comment is empty and kinds holds no stored value for it.
  // Cables without a comment thus add nothing to the file.
  if (!comment.empty() || kinds.value_for("comment", comment))
    write_text_member(w, "comment", comment, kinds);
  w.end_object();
}

// An end port is read only from [text, number]; any other value leaves the end automatic. A position
// that is given as text must still be a number.
static Status read_port(JsonElement v, std::string_view name, std::optional<EndPort>& out) {
  // Cleared first, so each early return below leaves the end automatic, even if the member is
  // repeated and the earlier one was usable.
  out.reset();
  if (!is_array(v)) return {};
  JsonArray a(v);
  // The unchecked accesses below rely on this size test.
  if (a.size() != 2) return {};
  JsonElement side = a.at(0).value_unsafe();
  JsonElement pos = a.at(1).value_unsafe();
  // The side is judged before the position, and this decides between ignoring and failing: [5,
  // "x"] is passed over, while a text side with the position "x" is an error that stops the read.
  if (side.type() != element_type::STRING) return {};
  double t = 0.0;
  switch (pos.type()) {
    case element_type::INT64:
      t = static_cast<double>(pos.get_int64().value_unsafe());
      break;
    case element_type::UINT64:
      t = static_cast<double>(pos.get_uint64().value_unsafe());
      break;
    case element_type::DOUBLE:
      t = pos.get_double().value_unsafe();
      break;
    case element_type::BOOL:
      t = pos.get_bool().value_unsafe() ? 1.0 : 0.0;
      break;
    case element_type::STRING: {
      std::string s = trim(pos.get_string().value_unsafe());
      // from_chars takes no plus sign; a position typed as "+0.5" is still a number.
      if (s.size() > 1 && s[0] == '+' && s[1] != '-' && s[1] != '+') s.erase(0, 1);
      // The whole text must be used up: for "0.5m" the conversion stops at the "m", and the
      // position is refused. A text like "+-0.5" still has its plus sign here and fails too; with
      // the sign removed it would have passed as -0.5.
      auto r = std::from_chars(s.data(), s.data() + s.size(), t);
      if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) {
        return Status::failure("Position von „" + std::string(name) + "“ ist keine Zahl");
      }
      break;
    }
    default:
      return Status::failure("Position von „" + std::string(name) + "“ ist keine Zahl");
  }
  // from_chars also accepts "inf" and "nan", so text can bring in a value that is no usable
  // position.
  if (!std::isfinite(t)) return Status::failure("Position von „" + std::string(name) + "“ ist keine Zahl");
  out = EndPort{std::string(side.get_string().value_unsafe()), t};
  return {};
}

static Status read_waypoints(JsonElement v, std::vector<Point>& out) {
  // A repeated member replaces the earlier points instead of adding to them. An empty list is
  // valid and gives a cable without points.
  out.clear();
  if (!is_array(v)) return Status::failure("Feld „waypoints“ muss eine Liste sein");
  for (JsonElement p : JsonArray(v)) {
    // Exactly two elements are needed before the unchecked accesses below; unlike a port, a
    // malformed point fails the whole cable.
    if (!is_array(p) || JsonArray(p).size() != 2) {
      return Status::failure("Feld „waypoints“: jeder Punkt muss eine Liste aus zwei Zahlen sein");
    }
    Point pt;
    JsonArray xy(p);
    if (Status st = fields::number(xy.at(0).value_unsafe(), "waypoints", pt.x); !st) return st;
    if (Status st = fields::number(xy.at(1).value_unsafe(), "waypoints", pt.y); !st) return st;
    out.push_back(pt);
  }
  return {};
}

Result<Connection> Connection::from_dict(JsonElement d, std::int64_t& counter) {
  return read_fresh<Connection>(d, counter);
}

Status Connection::read(JsonElement d, std::int64_t& counter, Connection& c) {
  if (!is_object(d)) return Status::failure("Kabel ist kein JSON-Objekt");
  bool has_src = false, has_dst = false, has_id = false;
  static constexpr std::string_view kKeys[] = {
      "id",        "src_id",    "dst_id",    "cable_type", "kabel_bezeichnung", "meter",  "info",
      "stecker_a", "stecker_b", "waypoints", "src_port",   "dst_port",          "comment"};
  KeyMatcher keys(kKeys);
  for (auto f : JsonObject(d)) {
    const std::string_view k = f.key;
    std::string* text = nullptr;  // most members are texts: read below, with one error path
    std::int64_t* integer = nullptr;
    // Starts as success and is set only by the waypoint and port cases, so an unknown member
    // passes through without an error. Texts and integers are converted after the switch with a
    // status of their own.
    Status st;
    switch (keys.find(k)) {
      case 0:
        integer = &c.id;
        has_id = true;
        break;
      case 1:
        integer = &c.src_id;
        has_src = true;
        break;
      case 2:
        integer = &c.dst_id;
        has_dst = true;
        break;
      case 3:
        text = &c.cable_type;
        break;
      case 4:
        text = &c.kabel_bezeichnung;
        break;
      case 5:
        text = &c.meter;
        break;
      case 6:
        text = &c.info;
        break;
      case 7:
        text = &c.stecker_a;
        break;
      case 8:
        text = &c.stecker_b;
        break;
      case 9:
        st = read_waypoints(f.value, c.waypoints);
        break;
      case 10:
        st = read_port(f.value, k, c.src_port);
        break;
      case 11:
        st = read_port(f.value, k, c.dst_port);
        break;
      case 12:
        text = &c.comment;
        break;
      default:
        break;
    }
    if (text) {
      if (Status t = fields::text(f.value, k, *text, c.kinds); !t) return t;
    } else if (integer) {
      if (Status t = fields::integer(f.value, k, *integer); !t) return t;
    } else if (!st) {
      return st;
    }
  }
  if (!has_src) return fields::missing("src_id");
  if (!has_dst) return fields::missing("dst_id");
  if (!has_id) return fields::missing("id");
  // The cable keeps its stored id; the counter only counts it, and only once all checks have
  // passed.
  ++counter;
  return {};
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
  write_text_member(w, "text", text, kinds);
  write_text_member(w, "color", color, kinds);
  // No colour and an empty colour are the same in the file: both leave the member out.
  if (bg_color && !bg_color->empty()) write_text_member(w, "bg_color", *bg_color, kinds);
  w.end_object();
}

// Reads the members shared by the three placed kinds: id and position, both required.
template <class R, class F>
static Status read_placed(JsonElement d, std::string_view what, R& r, F&& other) {
  // Members other than id, x and y go to other, which must return success for names it does not
  // know, since any failure ends the walk. The counter is left to the callers, because one of them
  // has a further check to make before the record counts as read.
  if (!is_object(d)) return Status::failure(std::string(what) + " ist kein JSON-Objekt");
  bool has_x = false, has_y = false, has_id = false;
  for (auto f : JsonObject(d)) {
    const std::string_view k = f.key;
    Status st;
    if (k == "id") {
      st = fields::integer(f.value, k, r.id);
      has_id = true;
    } else if (k == "x") {
      st = fields::number(f.value, k, r.x);
      has_x = true;
    } else if (k == "y") {
      st = fields::number(f.value, k, r.y);
      has_y = true;
    } else
      st = other(r, k, f.value);
    // The has_ flags are set even if the conversion failed, which is harmless because the read
    // ends here in that case.
    if (!st) return st;
  }
  if (!has_x) return fields::missing("x");
  if (!has_y) return fields::missing("y");
  if (!has_id) return fields::missing("id");
  return {};
}

Result<TextBox> TextBox::from_dict(JsonElement d, std::int64_t& counter) {
  return read_fresh<TextBox>(d, counter);
}

Status TextBox::read(JsonElement d, std::int64_t& counter, TextBox& t) {
  t.text.clear();  // a stored note without text has none, unlike a new one
  Status st = read_placed(d, "Notiz", t, [](TextBox& r, std::string_view k, JsonElement v) -> Status {
    if (k == "text") return fields::text(v, k, r.text, r.kinds);
    if (k == "color") return fields::text(v, k, r.color, r.kinds);
    if (k == "bg_color") return fields::optional_colour(v, k, r.bg_color, &r.kinds);
    return {};
  });
  // A failed read leaves the counter alone, so it gives no number away for a note that was not
  // loaded.
  if (st) ++counter;
  return st;
}

// ---------------------------------------------------------------- CanvasImage

CanvasImage CanvasImage::make(std::int64_t& counter, Num x, Num y, std::string data) {
  CanvasImage c;
  c.id = ++counter;
  c.x = x;
  c.y = y;
  // Moved, so that the text of a large picture is not copied once more.
  c.data_b64 = std::move(data);
  return c;
}

void CanvasImage::to_dict(JsonWriter& w) const {
  w.begin_object();
  w.member("id", id);
  w.member("x", x);
  w.member("y", y);
  write_text_member(w, "data_b64", data_b64, kinds);
  write_text_member(w, "filename", filename, kinds);
  w.member("width", width);
  w.member("height", height);
  w.key("border_color");
  // Three cases in order: a stored value that kinds returns for the present text, the text itself,
  // or null. Unlike the bg_color of notes and zones, the member is written in each of them, also
  // for an empty text.
  if (const Json* stored = border_color ? kinds.value_for("border_color", *border_color) : nullptr)
    w.value(*stored);
  else if (border_color)
    w.value(*border_color);
  else
    w.null();
  w.end_object();
}

Result<CanvasImage> CanvasImage::from_dict(JsonElement d, std::int64_t& counter) {
  return read_fresh<CanvasImage>(d, counter);
}

Status CanvasImage::read(JsonElement d, std::int64_t& counter, CanvasImage& c) {
  // The picture data is required besides id and position. Since read_placed knows nothing of it,
  // the callback sets this flag and the check follows after its return; a picture lacking both x
  // and its data is therefore reported for x.
  bool has_data = false;
  Status st = read_placed(d, "Bild", c, [&](CanvasImage& r, std::string_view k, JsonElement v) -> Status {
    if (k == "data_b64") {
      has_data = true;
      return fields::text(v, k, r.data_b64, r.kinds);
    }
    if (k == "filename") return fields::text(v, k, r.filename, r.kinds);
    if (k == "width") return fields::number(v, k, r.width);
    if (k == "height") return fields::number(v, k, r.height);
    if (k == "border_color") return fields::optional_text(v, k, r.border_color, &r.kinds);
    return {};
  });
  if (!st) return st;
  if (!has_data) return fields::missing("data_b64");
  ++counter;
  return {};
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
  // The writer parameter hides the member of the same name, so the width needs this->.
  w.member("w", this->w);
  w.member("h", h);
  write_text_member(w, "label", label, kinds);
  write_text_member(w, "color", color, kinds);
  if (bg_color && !bg_color->empty()) write_text_member(w, "bg_color", *bg_color, kinds);
  w.end_object();
}

Result<Zone> Zone::from_dict(JsonElement d, std::int64_t& counter) {
  return read_fresh<Zone>(d, counter);
}

Status Zone::read(JsonElement d, std::int64_t& counter, Zone& z) {
  // The callback captures nothing and gets the zone as r; it covers only what a zone has beyond id
  // and position. None of these members is required, so a missing one keeps the value z came with.
  Status st = read_placed(d, "Zone", z, [](Zone& r, std::string_view k, JsonElement v) -> Status {
    if (k == "w") return fields::number(v, k, r.w);
    if (k == "h") return fields::number(v, k, r.h);
    if (k == "label") return fields::text(v, k, r.label, r.kinds);
    if (k == "color") return fields::text(v, k, r.color, r.kinds);
    if (k == "bg_color") return fields::optional_colour(v, k, r.bg_color, &r.kinds);
    return {};
  });
  if (st) ++counter;
  return st;
}

}  // namespace kolvera

/*
 * Keeps an editable copy of a device's texts and patch rows and turns it into a save answer
 * without touching the device. The constructors load stored entries into slots, and the row and
 * bridge calls translate a row key into its current slot index before they change anything.
 * Bridges and the pending click are held as slot indexes, so removing a row has to shift both.
 * answer() trims the texts, drops empty rows and renumbers the bridges for the rows that remain;
 * apply_answer() then writes that result onto a Node.
 */
#include "dialogs/device_form.h"

#include <algorithm>
#include <stdexcept>

#include "common/text.h"
#include "library/templates.h"

namespace kolvera {

void apply_answer(Node& n, const DeviceAnswer& a) {
  // A member the file held as a number stays one until its text is changed; then it is text for good.
  auto set = [&n](std::string_view key, std::string& field, const std::string& value) {
    // The comparison has to come before the assignment; afterwards both texts are equal and a
    // change could no longer be noticed.
    if (field != value) n.kinds.forget(key);
    field = value;
  };
  set("name", n.name, a.name);
  set("haus", n.haus, a.haus);
  set("raum", n.raum, a.raum);
  set("ip", n.ip, a.ip);
  set("info", n.info, a.info);
  // The lists are replaced whole, because answer() has already forgotten the kinds of changed
  // members inside each entry.
  n.patch_entries = a.patch_entries;
  n.patch_bridges = a.patch_bridges;
  set("icon_b64", n.icon_b64, a.icon_b64);
  set("border_color", n.border_color, a.border_color);
  set("bg_color", n.bg_color, a.bg_color);
  set("kategorie", n.kategorie, a.kategorie);
  set("status", n.status, a.status);
}

DeviceForm::DeviceForm() : status("aktiv") {
  add_row();
}

DeviceForm::DeviceForm(const Node& n)
    : name(n.name),
      haus(n.haus),
      raum(n.raum),
      ip(n.ip),
      info(n.info),
      kategorie(n.kategorie),
      status(n.status),
      icon_b64(n.icon_b64),
      border_color(n.border_color),
      bg_color(n.bg_color),
      is_new_(false),
      bridges_(n.patch_bridges) {
  fill_rows(n.patch_entries);
}

// A device filled from a template counts as not new, so the dialog shows the edit title for it.
DeviceForm::DeviceForm(const TemplateDevice& t)
    : name(t.name),
      haus(t.haus),
      raum(t.raum),
      ip(t.ip),
      info(t.info),
      kategorie(t.kategorie),
      status(t.status),
      icon_b64(t.icon_b64),
      border_color(t.border_color),
      is_new_(false) {
  fill_rows(t.patch_entries);
}

// Makes one slot per entry, hidden ones too, so a slot's index equals the stored index that
// bridges use. If nothing is shown, one empty row is added behind the hidden ones, so there is a
// row to type in.
void DeviceForm::fill_rows(const std::vector<PatchEntry>& entries) {
  bool any_shown = false;
  for (const PatchEntry& e : entries) {
    Slot s;
    s.key = next_key_++;
    s.hidden = e.is_legacy_bridge();
    s.stored = e;
    s.stored_row = true;
    // A row stored without a direction is shown as incoming.
    const bool no_richtung = e.richtung.empty() && e.rest.lacks("richtung");
    s.form = Row{e.patchfeld, e.port, no_richtung ? "ankommend" : e.richtung, e.ziel};
    // answer() compares the form's direction with this copy; while they are equal, a direction the
    // entry lacked is not written.
    s.shown_richtung = s.form.richtung;
    any_shown = any_shown || !s.hidden;
    slots_.push_back(std::move(s));
  }
  if (!any_shown) add_row();
}

// A hidden slot's key is treated like an unknown one, so the calls that take a key cannot change a
// hidden row.
std::optional<std::size_t> DeviceForm::slot_of(RowKey key) const {
  for (std::size_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].key == key && !slots_[i].hidden) return i;
  return std::nullopt;
}

std::vector<DeviceForm::RowKey> DeviceForm::rows() const {
  std::vector<RowKey> out;
  for (const Slot& s : slots_)
    if (!s.hidden) out.push_back(s.key);
  return out;
}

// The reference points into slots_, so adding or removing rows can invalidate it; look the row up
// again by key afterwards. An unknown or hidden key throws.
DeviceForm::Row& DeviceForm::row(RowKey key) {
  auto i = slot_of(key);
  if (!i) throw std::out_of_range("no such patch row");
  return slots_[*i].form;
}

const DeviceForm::Row& DeviceForm::row(RowKey key) const {
  auto i = slot_of(key);
  if (!i) throw std::out_of_range("no such patch row");
  return slots_[*i].form;
}

// The new slot keeps stored_row false, so answer() builds its entry from a plain PatchEntry and
// always writes its direction.
DeviceForm::RowKey DeviceForm::add_row(std::string patchfeld, std::string port, std::string richtung,
                                       std::string ziel) {
  Slot s;
  s.key = next_key_++;
  s.form = Row{std::move(patchfeld), std::move(port), std::move(richtung), std::move(ziel)};
  s.shown_richtung = s.form.richtung;
  slots_.push_back(std::move(s));
  return slots_.back().key;
}

void DeviceForm::remove_row(RowKey key) {
  auto found = slot_of(key);
  if (!found) return;
  const auto r = static_cast<std::int64_t>(*found);
  std::vector<PatchBridge> kept;
  for (const PatchBridge& b : bridges_) {
    if (b.idx_a == r || b.idx_b == r) continue;
    PatchBridge c = b;
    // Removing slot 1 turns a bridge between 0 and 3 into one between 0 and 2; indexes below the
    // removed slot stay.
    if (c.idx_a > r) --c.idx_a;
    if (c.idx_b > r) --c.idx_b;
    kept.push_back(std::move(c));
  }
  bridges_ = std::move(kept);
  // A click waiting on the removed row is withdrawn; one waiting further down follows its row, so
  // removing slot 1 moves a pending 3 to 2.
  if (pending_ && *pending_ == *found)
    pending_.reset();
  else if (pending_ && *pending_ > *found)
    --*pending_;
  slots_.erase(slots_.begin() + static_cast<std::ptrdiff_t>(*found));
}

void DeviceForm::bridge_click(RowKey key) {
  auto found = slot_of(key);
  if (!found) return;
  const auto i = static_cast<std::int64_t>(*found);
  auto touches = [i](const PatchBridge& b) { return b.idx_a == i || b.idx_b == i; };
  if (!pending_) {
    // A bridged row cannot start a new bridge, but it can be the second click: with 0 and 1
    // joined, clicking 2 and then 0 adds a bridge between 0 and 2.
    if (std::any_of(bridges_.begin(), bridges_.end(), touches)) {
      std::erase_if(bridges_, touches);
    } else {
      pending_ = *found;
    }
    return;
  }
  if (*pending_ == *found) {
    pending_.reset();
    return;
  }
  // The smaller index goes first, so clicking 3 then 1 gives the same pair as 1 then 3 and is
  // added once.
  const auto a = std::min(static_cast<std::int64_t>(*pending_), i);
  const auto b = std::max(static_cast<std::int64_t>(*pending_), i);
  const bool exists = std::any_of(bridges_.begin(), bridges_.end(),
                                  [&](const PatchBridge& x) { return x.idx_a == a && x.idx_b == b; });
  if (!exists) {
    PatchBridge nb;
    nb.idx_a = a;
    nb.idx_b = b;
    bridges_.push_back(std::move(nb));
  }
  pending_.reset();
}

std::optional<DeviceForm::RowKey> DeviceForm::pending() const {
  // The index is in range here because remove_row() moves or clears it together with the slots.
  if (!pending_) return std::nullopt;
  return slots_[*pending_].key;
}

RowState DeviceForm::row_state(RowKey key) const {
  auto found = slot_of(key);
  if (!found) return RowState::plain;
  if (pending_ && *pending_ == *found) return RowState::pending;
  const auto i = static_cast<std::int64_t>(*found);
  for (const PatchBridge& b : bridges_)
    if (b.idx_a == i || b.idx_b == i) return RowState::bridged;
  return RowState::plain;
}

DeviceAnswer DeviceForm::answer() const {
  DeviceAnswer a;
  a.name = trim(name);
  if (a.name.empty()) a.name = "Gerät";
  a.haus = trim(haus);
  a.raum = trim(raum);
  a.ip = trim(ip);
  a.info = trim(info);

  // New position of every slot among the kept ones, or -1 for a dropped row.
  std::vector<std::int64_t> new_index(slots_.size(), -1);
  std::int64_t dropped = 0;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    const Slot& s = slots_[i];
    // A hidden entry is copied unchanged, but its index can still fall when shown rows above it
    // are dropped.
    if (s.hidden) {
      new_index[i] = static_cast<std::int64_t>(a.patch_entries.size());
      a.patch_entries.push_back(s.stored);
      continue;
    }
    const std::string port = trim(s.form.port), ziel = trim(s.form.ziel);
    // Port and target alone decide; a row with just a panel text or a direction is dropped, even
    // if it was stored.
    if (port.empty() && ziel.empty()) {
      ++dropped;
      continue;
    }
    PatchEntry e = s.stored_row ? s.stored : PatchEntry{};
    auto set = [&e](std::string_view key, std::string& field, std::string value) {
      if (field != value) e.rest.kinds.forget(key);
      field = std::move(value);
    };
    set("patchfeld", e.patchfeld, trim(s.form.patchfeld));
    set("port", e.port, port);
    set("ziel", e.ziel, ziel);
    // A direction the stored row lacked stays lacking unless the user chose one.
    if (!(s.stored_row && s.form.richtung == s.shown_richtung && s.stored.rest.lacks("richtung") &&
          s.stored.richtung.empty())) {
      set("richtung", e.richtung, s.form.richtung);
    }
    new_index[i] = static_cast<std::int64_t>(a.patch_entries.size());
    a.patch_entries.push_back(std::move(e));
  }
  // Indexes beyond the rows (a damaged record) keep pointing beyond them.
  auto renumber = [&](std::int64_t idx) -> std::optional<std::int64_t> {
    if (idx < 0) return idx;
    if (idx >= static_cast<std::int64_t>(slots_.size())) return idx - dropped;
    const std::int64_t n = new_index[static_cast<std::size_t>(idx)];
    if (n < 0) return std::nullopt;
    return n;
  };
  for (const PatchBridge& b : bridges_) {
    // A bridge the file held in a form that cannot be used is written back exactly as it was.
    if (b.rest.unusable) {
      a.patch_bridges.push_back(b);
      continue;
    }
    auto ia = renumber(b.idx_a), ib = renumber(b.idx_b);
    if (!ia || !ib) continue;
    // Starting from a copy keeps the bridge's other members; just the two indexes are replaced.
    PatchBridge c = b;
    c.idx_a = *ia;
    c.idx_b = *ib;
    a.patch_bridges.push_back(std::move(c));
  }

  a.icon_b64 = icon_b64;
  a.border_color = border_color;
  a.bg_color = bg_color;
  a.kategorie = trim(kategorie);
  // Status, icon and colours are passed on untrimmed, unlike the typed texts.
  a.status = status;
  return a;
}

// Expects text already trimmed, as answer() delivers it. An empty category is not added, and new
// ones go to the end, so the existing order stays.
bool take_category(const std::string& kategorie, std::vector<std::string>& kategorien) {
  if (kategorie.empty()) return false;
  if (std::find(kategorien.begin(), kategorien.end(), kategorie) != kategorien.end()) return false;
  kategorien.push_back(kategorie);
  return true;
}

}  // namespace kolvera

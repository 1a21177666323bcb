#pragma once
// What the device editor edits, without its widgets: the texts, icon, colours and the patch rows with
// their bridges, and the answer built from them on Save. The dialog keeps its widgets in step with this.
//
// Rows are kept in slots, in stored order. A row in the old bridge form (`type` "bruecke") is a hidden
// slot: it is not shown as a row and never removed, but keeps its place, so bridge indexes (which count
// every stored row) still point at the right rows after an edit. Shown rows are known by a key that stays
// the same while rows above them come and go.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/records.h"

namespace kolvera {

struct TemplateDevice;

// The editor's answer: the twelve device fields, in the order in which they are applied.
struct DeviceAnswer {
  std::string name, haus, raum, ip, info;
  std::vector<PatchEntry> patch_entries;
  std::vector<PatchBridge> patch_bridges;
  std::string icon_b64, border_color, bg_color, kategorie, status;
  bool operator==(const DeviceAnswer&) const = default;
};

// Sets the answer's fields on a device, key by key; position, id and cables stay.
void apply_answer(Node& n, const DeviceAnswer& a);

enum class RowState { plain, bridged, pending };

class DeviceForm {
 public:
  using RowKey = std::uint64_t;

  // A shown row: the four texts as the form holds them.
  struct Row {
    std::string patchfeld, port, richtung, ziel;
  };

  // A new device: empty texts, "aktiv", one empty incoming row.
  DeviceForm();
  explicit DeviceForm(const Node& n);
  // A template device has no background colour and no bridges.
  explicit DeviceForm(const TemplateDevice& t);

  bool is_new() const { return is_new_; }

  std::string name, haus, raum, ip, info, kategorie, status;
  std::string icon_b64, border_color, bg_color;

  // Shown rows, top to bottom.
  std::vector<RowKey> rows() const;
  Row& row(RowKey key);
  const Row& row(RowKey key) const;
  // Appends a row; gives its key.
  RowKey add_row(std::string patchfeld = {}, std::string port = {}, std::string richtung = "ankommend",
                 std::string ziel = {});
  // Removes a row with its bridges; bridges and a pending click below it move up with their rows.
  void remove_row(RowKey key);

  // The bridge button of a row: with nothing pending, parts a bridged row from all its bridges or makes
  // the row pending; a second click on the pending row clears it; a click on another row joins the two
  // (once per pair).
  void bridge_click(RowKey key);
  void cancel_bridge() { pending_.reset(); }
  std::optional<RowKey> pending() const;
  RowState row_state(RowKey key) const;
  // Bridges as stored: indexes count every slot, hidden ones included.
  const std::vector<PatchBridge>& bridges() const { return bridges_; }

  // The answer of Save. Shown rows without port and target are dropped (with their bridges), the others
  // start from their stored entry, so members the form does not show are kept; hidden rows keep their
  // place. An empty or blank name becomes "Gerät".
  DeviceAnswer answer() const;

 private:
  struct Slot {
    RowKey key = 0;
    bool hidden = false;
    PatchEntry stored;  // the entry as it was stored; a new row starts from a plain one
    bool stored_row = false;
    Row form;
    std::string shown_richtung;  // the direction as first shown, to tell whether the user changed it
  };
  void fill_rows(const std::vector<PatchEntry>& entries);
  std::optional<std::size_t> slot_of(RowKey key) const;

  bool is_new_ = true;
  std::vector<Slot> slots_;
  std::vector<PatchBridge> bridges_;
  std::optional<std::size_t> pending_;  // slot index
  RowKey next_key_ = 1;
};

// Appends a confirmed category to the shared list when it is new (exact comparison); true when added.
bool take_category(const std::string& kategorie, std::vector<std::string>& kategorien);

}  // namespace kolvera

// The Editor's edit commands: select all, copy, paste, duplicate, delete, the device locks and auto
// arrange.
#include <unordered_set>

#include "common/numbers.h"
#include "common/texts.h"
#include "editing/auto_layout.h"
#include "editing/editor.h"
#include "editing/view_commands.h"
#include "geometry/card_size.h"
#include "geometry/constants.h"
#include "geometry/coords.h"

namespace kolvera {

namespace {

// The cascade offsets in world units. Successive pastes get 20, 40, 60, 80, 100, then 120 % 120 =
// 0, and the seventh starts again at 20.
constexpr int PASTE_STEP = 20, PASTE_CYCLE = 120;
constexpr int DUPLICATE_OFFSET = 40;
// The view centre of a paste when the canvas reports no size yet.
constexpr int PASTE_FALLBACK_W = 800, PASTE_FALLBACK_H = 600;

// A new device from a copied one: patch rows and the other fields, but no bridges and no background,
// as pasted and duplicated devices have always come out.
Node& add_copy(Document& doc, const Node& from, Num x, Num y) {
  // add_node gives the copy an id of its own. The fields are carried over one by one, so a field
  // added to Node reaches pasted and duplicated devices only once it is assigned here.
  Node& n = doc.add_node(x, y, from.name);
  n.haus = from.haus;
  n.raum = from.raum;
  n.ip = from.ip;
  n.info = from.info;
  n.patch_entries = from.patch_entries;
  n.icon_b64 = from.icon_b64;
  n.border_color = from.border_color;
  n.kategorie = from.kategorie;
  n.status = from.status;
  return n;
}

// Keeps the kind of the number: a whole 100 plus 40 stays the whole 140, while 100.5 becomes
// 140.5. A duplicate of a device on whole coordinates therefore has whole coordinates too.
Num plus(const Num& v, int d) {
  return v.is_int ? Num(v.i + d) : Num(v.d + d);
}

}  // namespace

void Editor::select_all() {
  Document& d = doc();
  // Without this return, size() - 1 below would wrap around for an empty document.
  if (d.nodes.empty()) return;
  state_.multi_selected.clear();
  for (const Node& n : d.nodes) state_.multi_selected.insert(n.id);
  // The last device in document order becomes the single selection, which the commands for one
  // device read.
  state_.selected_node = d.nodes.at_index(d.nodes.size() - 1).id;
  state_.selected_tb.reset();
  state_.selected_zone.reset();
  ui_.status(T("status_multi_selected", static_cast<std::int64_t>(d.nodes.size())));
  ui_.redraw();
}

void Editor::copy_selected() {
  Document& d = doc();
  // These texts read the same in both languages.
  if (state_.multi_selected.size() > 1) {
    // The ids are looked up one at a time and those without a record are dropped, so the message
    // counts what was copied and not what was selected.
    Clipboard c;
    for (std::int64_t id : state_.multi_selected)
      if (const Node* n = d.nodes.find(id)) c.items.push_back(*n);
    // Read before the move, after which c.items can no longer be relied on.
    const std::size_t count = c.items.size();
    clipboard_ = std::move(c);
    ui_.status(format_int(static_cast<std::int64_t>(count)) + " Geräte kopiert  –  Ctrl+V zum Einfügen");
    return;
  }
  // Also reached with a multi-selection of exactly one: the set is then passed over and only the
  // selected device counts.
  const Node* n = state_.selected_node ? d.nodes.find(*state_.selected_node) : nullptr;
  if (!n) {
    ui_.status("Nichts ausgewählt zum Kopieren.");
    return;
  }
  clipboard_ = Clipboard{{*n}, true};
  ui_.status("'" + n->name + "' kopiert  –  Ctrl+V zum Einfügen");
}

void Editor::paste() {
  if (!clipboard_ || clipboard_->items.empty()) {
    ui_.status("Zwischenablage ist leer.");
    return;
  }
  // Comes after the check for an empty clipboard, so a paste with nothing to insert leaves no undo
  // step.
  push_undo();
  Document& d = doc();
  const int w = ui_.canvas_width() ? ui_.canvas_width() : PASTE_FALLBACK_W;
  const int h = ui_.canvas_height() ? ui_.canvas_height() : PASTE_FALLBACK_H;
  // The world point in the middle of the canvas. With the fallback size this is the world position
  // of pixel (400, 300).
  const double cx = wx(state_.view, w / 2.0), cy = wy(state_.view, h / 2.0);
  // The offset runs on from paste to paste; copying something else does not restart it.
  paste_offset_ = (paste_offset_.value_or(0) + PASTE_STEP) % PASTE_CYCLE;
  const int off = *paste_offset_;

  const std::vector<Node>& items = clipboard_->items;
  double min_x = items.front().x.value(), min_y = items.front().y.value();
  // The group's upper left corner. The two minima may come from different devices.
  for (const Node& n : items) min_x = std::min(min_x, n.x.value()), min_y = std::min(min_y, n.y.value());

  std::vector<std::int64_t> made;
  made.reserve(items.size());
  // Makes room in one go, so the map need not grow while the copies are added.
  d.nodes.reserve(d.nodes.size() + items.size());
  for (const Node& item : items) {
    // Places each copy by its distance from the group's corner, less half its own card. With cx
    // 400, a width of 160 and an offset of 20, a device at min_x gets 400 + 0 - 80 + 20 = 340
    // before snapping, and one of the same width 200 further right gets 540.
    const double iw = calc_node_width_from_dict(item);
    const Num x = snap(cx + (item.x.value() - min_x) - iw / 2 + off);
    const Num y = snap(cy + (item.y.value() - min_y) - NODE_H / 2.0 + off);
    made.push_back(add_copy(d, item, x, y).id);
  }

  if (made.size() == 1) {
    // Cleared by hand because select_node leaves the multi-selection alone; the old group would
    // otherwise stay the target of the next command.
    state_.multi_selected.clear();
    select_node(made.front());
    ui_.status("'" + d.nodes.find(made.front())->name + "' eingefügt.");
    return;
  }
  // The copies replace the old group, so a drag or delete straight after the paste acts on them.
  state_.multi_selected = std::set<std::int64_t>(made.begin(), made.end());
  state_.selected_node = made.back();
  const auto count = static_cast<std::int64_t>(made.size());
  log_change(T("log_pasted", count));
  ui_.status(format_int(count) + " Geräte eingefügt.");
  ui_.redraw();
}

void Editor::duplicate_selected() {
  Document& d = doc();
  const Node* sel = state_.selected_node ? d.nodes.find(*state_.selected_node) : nullptr;
  // An id without a record ends here as well, before an undo step is made.
  if (!sel) return;
  push_undo();
  const Node from = *sel;  // the map may move its records when it grows
  const std::int64_t id =
      add_copy(d, from, plus(from.x, DUPLICATE_OFFSET), plus(from.y, DUPLICATE_OFFSET)).id;
  log_change(T("log_dup", from.name));
  select_node(id);
  ui_.status(T("status_duplicated", from.name));
}

void Editor::delete_selected() {
  Document& d = doc();
  if (state_.multi_selected.size() > 1) {
    push_undo();
    // Ends gestures before the records go, so that no drag or connect pick still names one of
    // them.
    end_gestures();
    d.remove_nodes(
        std::unordered_set<std::int64_t>(state_.multi_selected.begin(), state_.multi_selected.end()));
    // Taken before deselect empties the set.
    const auto count = static_cast<std::int64_t>(state_.multi_selected.size());
    log_change(T("log_multi_del", count));
    ui_.status(format_int(count) + " Geräte gelöscht.");
    deselect();
    return;
  }
  if (state_.selected_node) {
    if (const Node* n = d.nodes.find(*state_.selected_node)) {
      // Copied because the record is gone by the time the log entry and the message are made.
      const std::string name = n->name;
      push_undo();
      end_gestures();
      d.remove_node(n->id);
      log_change(T("log_deleted", name));
      ui_.status(T("status_deleted", name));
      deselect();
      return;
    }
  }
  if (state_.selected_conn) {
    if (const Connection* c = d.connections.find(*state_.selected_conn)) {
      const Node* src = d.nodes.find(c->src_id);
      const Node* dst = d.nodes.find(c->dst_id);
      // The names are copied while both devices can still be read; an end whose device has no
      // record is logged as "?".
      const std::string a = src ? src->name : "?", b = dst ? dst->name : "?";
      push_undo();
      end_gestures();
      d.connections.erase(c->id);
      // Erasing straight from the container bypasses the Document's own methods, so the change has
      // to be announced here. The notes, pictures and zones below follow the same pattern.
      d.touch();
      log_change(T("log_conn_del", a, b));
      ui_.status(T("status_conn_deleted"));
      deselect();
      return;
    }
  }
  if (state_.selected_tb && d.textboxes.contains(*state_.selected_tb)) {
    push_undo();
    end_gestures();
    d.textboxes.erase(*state_.selected_tb);
    d.touch();
    ui_.status(T("status_note_deleted"));
    deselect();
    return;
  }
  if (state_.selected_cimg && d.canvas_images.contains(*state_.selected_cimg)) {
    const std::int64_t id = *state_.selected_cimg;
    push_undo();
    end_gestures();
    d.canvas_images.erase(id);
    d.touch();
    ui_.picture_removed(id);
    ui_.status(T("status_img_deleted"));
    // deselect leaves the picture selection in place, so this branch clears it itself and
    // repaints.
    state_.selected_cimg.reset();
    ui_.redraw();
    return;
  }
  if (state_.selected_zone && d.zones.contains(*state_.selected_zone)) {
    push_undo();
    end_gestures();
    d.zones.erase(*state_.selected_zone);
    d.touch();
    ui_.status(T("status_zone_deleted"));
    deselect();
  }
}

namespace {
// The devices a lock command acts on: the multi-selection, else the selected device.
std::vector<std::int64_t> lock_targets(const EditorState& st) {
  // Any multi-selection counts here, even one of a single device, whereas copy and delete turn to
  // the set only from two devices on.
  if (!st.multi_selected.empty()) return {st.multi_selected.begin(), st.multi_selected.end()};
  if (st.selected_node) return {*st.selected_node};
  return {};
}
}  // namespace

void Editor::lock_selected() {
  const auto ids = lock_targets(state_);
  if (ids.empty()) {
    ui_.status("Kein Gerät ausgewählt.");
    return;
  }
  // Locking a locked device again changes nothing, yet the message counts it, since it gives the
  // number of targets.
  state_.locked_nodes.insert(ids.begin(), ids.end());
  ui_.status(format_int(static_cast<std::int64_t>(ids.size())) + " " + T("lock_status") + " 🔒");
  ui_.redraw();
}

void Editor::unlock_selected() {
  const auto ids = lock_targets(state_);
  if (ids.empty()) {
    // With nothing selected, the command falls back to releasing every lock.
    unlock_all();
    return;
  }
  for (std::int64_t id : ids) state_.locked_nodes.erase(id);
  ui_.status(format_int(static_cast<std::int64_t>(ids.size())) + " " + T("unlock_status") + " 🔓");
  ui_.redraw();
}

void Editor::unlock_all() {
  state_.locked_nodes.clear();
  ui_.status(T("unlock_all_status") + " 🔓");
  ui_.redraw();
}

void Editor::auto_layout() {
  Document& d = doc();
  if (d.nodes.empty()) {
    ui_.status(T("status_no_nodes"));
    return;
  }
  push_undo();
  // Locks live in the editor state, which is not passed on, so locked devices are arranged like
  // the others.
  arrange_devices(d);
  // Without a result the current view is kept. The call follows the arranging because the view has
  // to fit the new positions.
  if (auto v = center_view(d, geo_, state_.view, ui_.canvas_width(), ui_.canvas_height())) state_.view = *v;
  ui_.redraw();
  ui_.status(T("status_layout"));
}

}  // namespace kolvera

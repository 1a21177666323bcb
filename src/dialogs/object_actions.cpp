/*
 * Carries out the edits on cables, notes, customer data and pictures, with QtObjectEditors putting
 * the questions to the user in modal windows. An edit of an existing object looks it up by id,
 * asks, checks that the id still exists, and only then pushes undo, changes the document, touches
 * it and has the host refresh the view. Undo has to be pushed before the change, and after the
 * last way out, so that a cancelled edit leaves no step behind. Zone answers are handed back
 * without being applied, and inserting a picture only prepares its placement.
 */
#include "dialogs/object_actions.h"

#include <algorithm>

#include "common/texts.h"
#include "dialogs/color_chooser.h"
#include "dialogs/project_editor.h"

namespace kolvera {

// ---------------------------------------------------------------- Qt editors

ChooserAnswer QtObjectEditors::choose_connection(const std::string& src_name, const std::string& dst_name,
                                                 const std::vector<const Connection*>& cables) {
  // The dialog lives on the stack and exec() blocks until it closes, so the answer is taken out
  // before the dialog is destroyed. The other dialog-based editors below work the same way.
  ConnectionChooser dlg(parent_, src_name, dst_name, cables);
  dlg.exec();
  return dlg.answer();
}

// A null conn stands for a cable that does not exist yet; finish_connection passes it when no
// existing cable was chosen.
std::optional<CableAnswer> QtObjectEditors::edit_cable(const std::string& src_name,
                                                       const std::string& dst_name, const Connection* conn) {
  CableDialog dlg(parent_, src_name, dst_name, conn);
  dlg.exec();
  return dlg.answer();
}

std::optional<ZoneDialog::Answer> QtObjectEditors::edit_zone(const Zone& zone) {
  ZoneDialog dlg(parent_, &zone, colors_);
  dlg.exec();
  return dlg.answer();
}

std::optional<NoteAnswer> QtObjectEditors::edit_note(const TextBox& note) {
  NoteDialog dlg(parent_, note, colors_);
  dlg.exec();
  return dlg.answer();
}

std::optional<Project> QtObjectEditors::edit_project(const Project& project) {
  ProjectDialog dlg(parent_, project);
  dlg.exec();
  return dlg.answer();
}

std::optional<std::string> QtObjectEditors::choose_border_color(const std::string& initial) {
  return colors_.choose(initial, T("color_chooser_border"));
}

std::optional<PictureMenuChoice> QtObjectEditors::picture_menu(const std::optional<std::string>& border,
                                                               int global_x, int global_y) {
  return menu_.show(border, global_x, global_y);
}

// ---------------------------------------------------------------- cables

std::string ObjectActions::node_name(std::int64_t id) const {
  // An id without a device gives "?", so callers can build their titles without checking first.
  const Node* n = host_.doc().nodes.find(id);
  return n ? n->name : std::string("?");
}

// Refused means the two ends cannot be joined, Cancelled that the user backed out or something
// vanished while a dialog was open. The document stays untouched in both cases.
ConnectOutcome ObjectActions::finish_connection(std::int64_t src_id, std::int64_t dst_id) {
  Document& doc = host_.doc();
  EditorState& st = host_.state();
  // Every way out drops the pick before the canvas is drawn again, so the dashed line to the first device
  // goes and connect mode waits for the first device of the next cable.
  auto drop_pick = [&st] {
    st.connect_src.reset();
    st.connect_waypoints.clear();
  };
  auto refuse = [&](const std::string& why) {
    drop_pick();
    host_.status(why);
    host_.redraw();
    return ConnectOutcome::Refused;
  };
  auto cancel = [&] {
    drop_pick();
    host_.status(T("status_connect"));
    host_.redraw();
    return ConnectOutcome::Cancelled;
  };
  // The pick may be stale: the first device can be gone after a delete, an undo or a load.
  if (!doc.nodes.contains(src_id) || !doc.nodes.contains(dst_id))
    return refuse("Verbindung abgebrochen: Das erste Gerät gibt es nicht mehr.");
  if (src_id == dst_id) return refuse("Ein Gerät kann nicht mit sich selbst verbunden werden.");
  const std::string src_name = node_name(src_id), dst_name = node_name(dst_id);

  // The ids are kept beside the pointers in the same order, so a row picked in the chooser can be
  // turned into an id that is still usable after the dialogs.
  std::vector<std::int64_t> pair_ids;
  std::vector<const Connection*> pair;
  for (const Connection& c : doc.connections) {
    // Direction does not matter: with devices 3 and 7 picked, cables 3 to 7 and 7 to 3 both count
    // as existing ones.
    if ((c.src_id == src_id && c.dst_id == dst_id) || (c.src_id == dst_id && c.dst_id == src_id)) {
      pair_ids.push_back(c.id);
      pair.push_back(&c);
    }
  }
  // Stays empty for a new cable, either because the pair has none yet or because the chooser
  // answered with neither Cancel nor Edit.
  std::optional<std::int64_t> chosen;
  if (!pair.empty()) {
    const ChooserAnswer a = editors_.choose_connection(src_name, dst_name, pair);
    if (a.action == ChooserAnswer::Action::Cancel) return cancel();
    // The row is forced into the list: with three cables, row 5 becomes 2 and row -1 becomes 0.
    // The list is not empty here, so the upper bound is at least 0.
    if (a.action == ChooserAnswer::Action::Edit)
      chosen = pair_ids[static_cast<std::size_t>(
          std::clamp<int>(a.row, 0, static_cast<int>(pair_ids.size()) - 1))];
  }
  // Looked up again: the chooser's wait runs timers (autosave) but nothing that edits the model.
  const std::optional<CableAnswer> answer =
      editors_.edit_cable(src_name, dst_name, chosen ? doc.connections.find(*chosen) : nullptr);
  // The cable editor has closed by now, so the chosen cable and both devices are checked once more
  // before they are used. Nothing has been changed up to here, so cancelling needs no undo.
  if (!answer || (chosen && !doc.connections.contains(*chosen)) || !doc.nodes.contains(src_id) ||
      !doc.nodes.contains(dst_id))
    return cancel();
  host_.push_undo();
  ConnectOutcome outcome = ConnectOutcome::Edited;
  if (chosen) {
    apply_cable_answer(*doc.connections.find(*chosen), *answer);
  } else {
    Connection& c = doc.add_connection(src_id, dst_id);
    apply_cable_answer(c, *answer);
    // Copied before drop_pick() clears the list. An edited cable keeps the waypoints it has; only
    // a new one takes those collected while connecting.
    c.waypoints = st.connect_waypoints;
    outcome = ConnectOutcome::Created;
  }
  doc.touch();
  drop_pick();
  host_.redraw();
  // A selected device's or cable's panel lists the cables and their values.
  host_.update_info();
  host_.status(T("status_conn_saved", src_name, dst_name));
  return outcome;
}

// Gives false for an unknown id, a cancelled dialog or a cable that disappeared meanwhile, and
// true only once the answer has been applied.
bool ObjectActions::edit_connection(std::int64_t conn_id) {
  Document& doc = host_.doc();
  const Connection* c = doc.connections.find(conn_id);
  if (!c) return false;
  const auto answer = editors_.edit_cable(node_name(c->src_id), node_name(c->dst_id), c);
  Connection* now = doc.connections.find(conn_id);
  if (!answer || !now) return false;
  host_.push_undo();
  apply_cable_answer(*doc.connections.find(conn_id), *answer);
  doc.touch();
  host_.update_info();
  host_.redraw();
  return true;
}

// ---------------------------------------------------------------- zones

std::optional<ZoneDialog::Answer> ObjectActions::zone_dialog(std::int64_t zone_id) {
  const Zone* z = host_.doc().zones.find(zone_id);
  if (!z) return std::nullopt;
  auto answer = editors_.edit_zone(*z);
  // An answer for a zone that went away while the dialog was open is dropped, so the caller gets
  // nothing, just as after a cancel.
  if (!host_.doc().zones.contains(zone_id)) return std::nullopt;
  return answer;
}

// ---------------------------------------------------------------- notes

bool ObjectActions::edit_textbox(std::int64_t tb_id) {
  Document& doc = host_.doc();
  const TextBox* t = doc.textboxes.find(tb_id);
  if (!t) return false;
  const auto answer = editors_.edit_note(*t);
  // Checked by id because the pointer from before the dialog may no longer be valid.
  if (!answer || !doc.textboxes.contains(tb_id)) return false;
  host_.push_undo();
  apply_note_answer(*doc.textboxes.find(tb_id), *answer);
  doc.touch();
  host_.redraw();
  return true;
}

// ---------------------------------------------------------------- customer data

bool ObjectActions::edit_project() {
  Document& doc = host_.doc();
  auto answer = editors_.edit_project(doc.project);
  if (!answer) return false;
  host_.push_undo();
  // The answer replaces the customer data as a whole, so it has to carry the unchanged fields as
  // well.
  doc.project = std::move(*answer);
  doc.touch();
  host_.rebuild_project_box();
  return true;
}

// ---------------------------------------------------------------- pictures

bool ObjectActions::insert_picture() {
  OpenFileRequest req;
  req.title = T("img_select_title");
  // The type labels read the same in both languages.
  req.filters = {{"Bilddateien", "*.png *.jpg *.jpeg *.bmp *.gif *.webp"}, {"Alle", "*.*"}};
  const auto path = files_.open_file(req);
  if (!path) return false;
  // A file that cannot be loaded is reported and leaves the editor state as it was, including a
  // picture still waiting to be placed.
  auto pic = load_picture_file(*path);
  if (!pic) {
    boxes_.error("Fehler", pic.error());
    return false;
  }
  EditorState& st = host_.state();
  // The picture goes into the editor state and not into the document, so there is no undo step and
  // no touch() here.
  st.image_mode = true;
  st.pending_cimg_data =
      PendingImage{std::move(pic->png_b64), Num(pic->width), Num(pic->height), pic->filename};
  host_.set_picture_tool_active(true);
  host_.status(T("status_img_place"));
  return true;
}

void ObjectActions::set_picture_border(std::int64_t cimg_id, std::optional<std::string> color) {
  Document& doc = host_.doc();
  // Tested before push_undo(), so an unknown id adds no empty undo step. A colour of nullopt
  // removes the border.
  if (!doc.canvas_images.contains(cimg_id)) return;
  host_.push_undo();
  doc.canvas_images.find(cimg_id)->border_color = std::move(color);
  doc.touch();
  host_.redraw();
}

void ObjectActions::picture_context_menu(std::int64_t cimg_id, int global_x, int global_y) {
  Document& doc = host_.doc();
  const CanvasImage* img = doc.canvas_images.find(cimg_id);
  if (!img) return;
  // Selected and redrawn before the menu opens, so the picture it applies to is already marked.
  // The selection stays when the menu is dismissed.
  host_.state().selected_cimg = cimg_id;
  host_.redraw();
  const auto choice = editors_.picture_menu(img->border_color, global_x, global_y);
  if (!choice) return;
  switch (choice->kind) {
    case PictureMenuChoice::Kind::Preset: {
      // An index past the end falls back to the last preset: with four presets, 9 becomes 3.
      const auto& preset =
          PICTURE_BORDER_PRESETS[std::min(choice->preset, std::size(PICTURE_BORDER_PRESETS) - 1)];
      set_picture_border(cimg_id, preset.color ? std::optional<std::string>(*preset.color) : std::nullopt);
      break;
    }
    case PictureMenuChoice::Kind::Custom: {
      const CanvasImage* now = doc.canvas_images.find(cimg_id);
      if (!now) return;
      // The chooser starts from the present border colour, or white when there is none. No answer
      // or an empty one leaves the border alone.
      if (auto c = editors_.choose_border_color(now->border_color.value_or("#ffffff")); c && !c->empty())
        set_picture_border(cimg_id, *c);
      break;
    }
    case PictureMenuChoice::Kind::Delete:
      if (!doc.canvas_images.contains(cimg_id)) return;
      host_.push_undo();
      doc.canvas_images.erase(cimg_id);
      doc.touch();
      host_.forget_picture(cimg_id);
      // The selection was set to this picture above and must not keep the id of an erased one, so
      // it is cleared before the redraw.
      host_.state().selected_cimg.reset();
      host_.redraw();
      break;
  }
}

}  // namespace kolvera

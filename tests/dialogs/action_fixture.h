/*
 * Lets tests run ObjectActions without opening a window. A test fills the document and sets the
 * scripted answers, calls an action, and then reads what the doubles recorded and what became of
 * the document. An answer left unset comes back as an empty optional, and the same answer is given
 * at every call until the test changes it.
 */
#pragma once
// A main window stand-in for the object operations: a document, an editor state and an undo stack of
// project snapshots; editors, files and boxes answer from scripts.
#include <deque>
#include <string>
#include <vector>

#include "dialogs/object_actions.h"
#include "support/scripted_ports.h"

namespace kolvera::testing_dialogs {

struct FakeHost : ObjectHost {
  Document document;
  EditorState st;
  std::vector<std::string> undo;  // compact snapshots, oldest first
  // Set by push_undo and cleared by nothing here, so a test that needs a fresh value resets it
  // itself.
  bool modified = false;
  int redraws = 0, info_updates = 0, box_rebuilds = 0;
  std::vector<std::int64_t> forgotten;
  std::vector<std::string> statuses;
  // Empty until the action reports a tool state, which tells "never told" from "told off".
  std::optional<bool> tool_active;

  Document& doc() override { return document; }
  EditorState& state() override { return st; }
  void push_undo() override {
    // The snapshot holds the document as it is at the call, so it serves as an undo step only if
    // the action pushes before it changes anything.
    undo.push_back(project_data(document, JsonWriter::Style::Compact));
    modified = true;
  }
  std::vector<bool> redrawn_with_pick;  // whether a connect pick was pending at each redraw
  void redraw() override {
    ++redraws;
    redrawn_with_pick.push_back(st.connect_src.has_value());
  }
  void update_info() override { ++info_updates; }
  void status(const std::string& text) override { statuses.push_back(text); }
  void rebuild_project_box() override { ++box_rebuilds; }
  void forget_picture(std::int64_t id) override { forgotten.push_back(id); }
  void set_picture_tool_active(bool on) override { tool_active = on; }

  // Restores the latest snapshot, as an undo does.
  void undo_once() {
    // Needs at least one snapshot, as back() on an empty vector is undefined. Only the document is
    // restored; the editor state and the modified flag stay as they are.
    auto d = load_data_text(undo.back());
    undo.pop_back();
    // On a failed load this leaves the function with the old document in place, but the snapshot
    // is already gone.
    ASSERT_TRUE(d) << d.error();
    document = std::move(*d);
  }
  // The records without the id counters, which a reload raises past the stored ids.
  std::string now() const {
    // Works on a copy, so clearing the counters does not touch the live document.
    Document d = document;
    d.counters = {};
    return project_data(d, JsonWriter::Style::Compact);
  }
  // Includes the id counters, unlike now(), so it also shows a change in them alone.
  std::string written() const { return project_data(document, JsonWriter::Style::Compact); }
};

struct ScriptEditors : ObjectEditors {
  ChooserAnswer chooser{ChooserAnswer::Action::Cancel, 0};
  std::optional<CableAnswer> cable;
  std::optional<ZoneDialog::Answer> zone;
  std::optional<NoteAnswer> note;
  std::optional<Project> project;
  std::optional<std::string> color;
  std::optional<PictureMenuChoice> menu;
  // What the editors were shown.
  std::vector<std::string> calls;
  std::vector<std::string> listed;  // chooser rows
  std::optional<std::int64_t> cable_shown;
  std::optional<std::string> menu_border, color_initial;

  ChooserAnswer choose_connection(const std::string& s, const std::string& d,
                                  const std::vector<const Connection*>& cables) override {
    calls.push_back("chooser " + s + "|" + d);
    // Holds the rows of the latest chooser only, while calls keeps growing over the whole test.
    listed.clear();
    for (const Connection* c : cables) listed.push_back(std::to_string(c->id));
    return chooser;
  }
  std::optional<CableAnswer> edit_cable(const std::string& s, const std::string& d,
                                        const Connection* c) override {
    calls.push_back("cable " + s + "|" + d);
    // Empty when the editor was opened without a cable.
    cable_shown = c ? std::optional<std::int64_t>(c->id) : std::nullopt;
    return cable;
  }
  std::optional<ZoneDialog::Answer> edit_zone(const Zone& z) override {
    calls.push_back("zone " + std::to_string(z.id));
    return zone;
  }
  std::optional<NoteAnswer> edit_note(const TextBox& t) override {
    calls.push_back("note " + std::to_string(t.id));
    return note;
  }
  std::optional<Project> edit_project(const Project&) override {
    calls.push_back("project");
    return project;
  }
  std::optional<std::string> choose_border_color(const std::string& initial) override {
    // Neither this nor picture_menu adds to calls; they leave their trace in color_initial and
    // menu_border.
    color_initial = initial;
    return color;
  }
  std::optional<PictureMenuChoice> picture_menu(const std::optional<std::string>& border, int, int) override {
    menu_border = border;
    return menu;
  }
};

struct ScriptFiles : FileChooser {
  std::optional<std::string> open;
  OpenFileRequest asked;
  std::optional<std::string> open_file(const OpenFileRequest& r) override {
    asked = r;
    return open;
  }
  std::optional<std::string> save_file(const SaveFileRequest&) override { return std::nullopt; }
};

struct ActionFixture : ::testing::Test {
  FakeHost host;
  ScriptEditors editors;
  ScriptFiles files;
  kolvera::testing::ScriptedBoxes boxes;
  // Declared last because members are built in order and this one is given the other four.
  ObjectActions actions{host, editors, files, boxes};
};

}  // namespace kolvera::testing_dialogs

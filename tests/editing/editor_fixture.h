#pragma once
// An Editor over a real ProjectSession and Geometry, with the window replaced by a recorder. The session
// hooks do what the main window does with them, so loads, New and undo take the same path as in the
// program.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editing/editor.h"
#include "support/scripted_ports.h"

namespace kolvera::test {

// The project as an undo step holds it, without the id counters: a restore raises those rather than
// putting them back.
inline std::string content_text(Document d) {
  d.counters = {};
  return project_data(d, JsonWriter::Style::Compact);
}

struct NoFiles : FileChooser {
  std::optional<std::string> open_file(const OpenFileRequest&) override { return std::nullopt; }
  std::optional<std::string> save_file(const SaveFileRequest&) override { return std::nullopt; }
};

struct Window : StatusLine, WindowTitle {
  std::string status, title;
  void show_status(const std::string& s) override { status = s; }
  void set_window_title(const std::string& t) override { title = t; }
};

struct RecordingUi : EditorUi {
  std::vector<std::string> statuses;
  std::map<ToolMode, bool> buttons;
  std::optional<bool> image_pending, curve_on;
  int redraws = 0, infos = 0, cursors = 0;
  int w = 1200, h = 700;
  std::vector<std::int64_t> removed_pictures;

  void redraw() override { ++redraws; }
  void update_info() override { ++infos; }
  void status(const std::string& t) override { statuses.push_back(t); }
  void set_mode_button(ToolMode m, bool on) override { buttons[m] = on; }
  void set_image_button(bool p) override { image_pending = p; }
  void set_curve_button(bool on) override { curve_on = on; }
  void set_crosshair_cursor() override { ++cursors; }
  int canvas_width() const override { return w; }
  int canvas_height() const override { return h; }
  void picture_removed(std::int64_t id) override { removed_pictures.push_back(id); }
  std::string last_status() const { return statuses.empty() ? std::string() : statuses.back(); }
};

class EditorFixture : public ::testing::Test {
 protected:
  EditorFixture() {
    // Every question is answered Yes.
    boxes.yes_no_default = true;
    boxes.yes_no_cancel_default = Answer::no;
    SessionHooks hooks;
    hooks.after_load = [this](const std::vector<DeviceIcon>&, LoadOrigin origin) {
      ed->document_loaded(origin);
      ed->deselect();
    };
    hooks.after_new = [this] {
      ed->document_started();
      ed->deselect();
    };
    session = std::make_unique<ProjectSession>(files, boxes, window, window, std::move(hooks),
                                               [] { return std::string("/nonexistent"); });
    geo = std::make_unique<Geometry>(session->doc());
    ed = std::make_unique<Editor>(*session, st, *geo, ui);
  }

  Document& doc() { return session->doc(); }

  NoFiles files;
  kolvera::testing::ScriptedBoxes boxes;
  Window window;
  std::unique_ptr<ProjectSession> session;
  EditorState st;
  std::unique_ptr<Geometry> geo;
  RecordingUi ui;
  std::unique_ptr<Editor> ed;
};

}  // namespace kolvera::test

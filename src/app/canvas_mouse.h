#pragma once
// The main window's side of the canvas mouse: the state machine of the editing layer, and what it asks
// of the window (undo, repaint, status line, panel, cursor, tool switches, dialogs). Repaints asked for
// while events are queued are coalesced into one frame.
#include <cstdint>
#include <optional>
#include <string>

#include "editing/mouse.h"

namespace kolvera {

class App;

class CanvasMouseHost : public MouseHost {
 public:
  explicit CanvasMouseHost(App& app);
  MouseMachine& machine() { return machine_; }
  // Builds the frame now when one was asked for and is still pending.
  void flush();

  void push_undo() override;
  void redraw() override;
  void status(const std::string& text) override;
  void select_node(std::int64_t id) override;
  void select_conn(std::int64_t id) override;
  void deselect() override;
  void set_cursor(CanvasCursor c) override;
  void toggle_textbox_mode() override;
  void toggle_zone_mode() override;
  void picture_placed() override;
  void open_conn_dialog(std::int64_t src_id, std::int64_t dst_id) override;
  void edit_node(std::int64_t id) override;
  void edit_textbox(std::int64_t id) override;
  void edit_conn(std::int64_t id) override;
  std::optional<ZoneAnswer> zone_dialog(std::int64_t zone_id) override;
  void picture_menu(std::int64_t cimg_id, double x, double y) override;

 private:
  App& app_;
  MouseMachine machine_;
  bool pending_ = false;
};

}  // namespace kolvera

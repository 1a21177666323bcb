#pragma once
// The program's one main window: owns the project, the editor state and the chrome around the canvas.
// Each operation delegates to the unit of its layer; this class wires them together.
#include <memory>
#include <string>
#include <string_view>

#include <QMainWindow>

#include "app/canvas_mouse.h"
#include "app/commands.h"
#include "app/device_wiring.h"
#include "app/editing_wiring.h"
#include "app/qt_ports.h"
#include "common/theme.h"
#include "dialogs/icon_choice.h"
#include "geometry/geometry.h"
#include "model/project_session.h"
#include "model/settings.h"
#include "model/switches.h"
#include "model/ui_ports.h"
#include "view/canvas_input.h"
#include "view/editor_state.h"
#include "view/paint_context.h"

class QLabel;
namespace kolvera {
class CanvasWidget;
class ToolbarRow;
class SearchBar;
class SidePanel;
class HelpCommands;
}  // namespace kolvera
class QMenu;
namespace kolvera {
class ObjectActions;
class ObjectWiring;
}  // namespace kolvera
class QTimer;

namespace kolvera {

class App : public QMainWindow, public StatusLine, public WindowTitle {
  Q_OBJECT

 public:
  // Interfaces the commands talk through; tests pass scripted ones, the program passes none (Qt dialogs).
  struct Ports {
    FileChooser* files = nullptr;
    MessageBoxes* boxes = nullptr;
    Restarter* restarter = nullptr;
  };
  explicit App(QWidget* parent = nullptr) : App(Ports{}, parent) {}
  explicit App(Ports ports, QWidget* parent = nullptr);
  ~App() override;

  ProjectSession& session() { return *session_; }
  Document& doc() { return session_->doc(); }
  Settings& settings() { return settings_; }
  // The canvas's current colour set; replaced whole by the theme switch.
  const ThemeColors& theme() const { return state_.theme; }
  EditorState& state() { return state_; }
  const Geometry& geometry() const { return *geo_; }
  CanvasWidget* canvas() const { return canvas_; }
  // The diagram editing: selection, tool modes, undo and redo, change history, edit commands.
  Editor& editor() { return *editor_; }
  // Adding and editing devices, device templates.
  DeviceCommands& devices() { return *devices_; }
  FileChooser& files() { return *files_; }
  MessageBoxes& boxes() { return *boxes_; }
  // The object editors' operations (cables, zones, notes, customer data, pictures).
  ObjectActions& objects();
  // Drops the decoded images of a removed picture.
  void forget_picture(std::int64_t id);
  MouseMachine& mouse() { return mouse_->machine(); }
  // The full repaint of the canvas and the overview map from the model and the editor state.
  void redraw();
  // The same while a mouse gesture changes the model: the overview map may follow once the input
  // pauses.
  void redraw_during_gesture();
  // Whether a mouse button is held over the canvas.
  bool in_gesture() const { return gesture_; }

  // StatusLine and WindowTitle.
  void show_status(const std::string& text) override { status(text); }
  void begin_busy() override;
  void end_busy() override;
  bool busy() const { return busy_ > 0; }
  void set_window_title(const std::string& title) override;

  // Shows a message on the status line until the next one.
  void status(const std::string& msg);
  std::string status_text() const;

  // Runs a command by its operation name; errors end in the command's error box, never leave the handler.
  void run(std::string_view op);
  CommandTable& commands() { return commands_; }

  QMenu* recent_menu() const { return recent_menu_; }
  ToolbarRow* toolbar() const { return toolbar_; }
  SearchBar* search_bar() const { return search_bar_; }
  SidePanel* side_panel() const { return side_panel_; }
  // Refreshes the properties panel from the current selection.
  void update_info();
  void rebuild_recent_menu();
  // Re-arms the autosave timer from the current settings.
  void start_autosave();
  bool autosave_armed() const;
  int autosave_delay() const;
  QString icon_path() const { return icon_path_; }

  // The close guard; true when the window may close. Quit and the close button both go through it.
  bool confirm_close();
  // Closes the window without the close guard, for callers that asked already.
  void close_without_asking();

 signals:
  void theme_button_text_changed(const QString& text);

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void apply_chrome_style();
  void build_menu();
  void build_toolbar();
  void build_body();
  void build_statusbar();
  void register_commands();
  void register_library_commands();  // library_wiring.cpp
  void register_pdf_commands();      // pdf_wiring.cpp
  // The icon library window as the device editor opens it.
  std::unique_ptr<IconLibraryPort> icon_library_;
  void register_object_commands();  // object_wiring.cpp
  void autosave_tick();
  void show_autosave_settings();
  void toggle_theme_command();
  void toggle_language();
  void after_load(const std::vector<DeviceIcon>& icons, LoadOrigin origin);
  void after_new();
  void deselect();
  // Puts a new view in place: zoom text, repaint.
  void set_view(const ViewState& v);
  void zoom_about(double cx, double cy, double f);

  // Canvas events that the view reports; the editing of the diagram takes these over.
  class CanvasEvents : public CanvasInput {
   public:
    explicit CanvasEvents(App& app) : app_(app) {}
    void on_resize(int w, int h) override;
    void on_press(const CanvasMouse& m) override;
    void on_motion(const CanvasMouse& m) override;
    void on_release(const CanvasMouse& m) override;
    void on_double_click(const CanvasMouse& m) override;
    void on_wheel(double x, double y, int delta, Qt::KeyboardModifiers mods) override;
    void on_minimap_press(double px, double py) override;
    void on_minimap_toggle() override;

   private:
    App& app_;
    WheelSteps wheel_;
  };

  QtFileChooser qt_files_;
  QtMessageBoxes qt_boxes_;
  ProcessRestarter process_restarter_;
  FileChooser* files_;
  MessageBoxes* boxes_;
  Restarter* restarter_;
  Settings settings_;
  std::unique_ptr<ProjectSession> session_;
  QTimer* autosave_timer_ = nullptr;
  QTimer* minimap_catch_up_ = nullptr;
  // The next frame may leave the overview map blank (the first of a loaded project); the frame shown
  // left it behind the model.
  bool minimap_may_wait_ = false, minimap_behind_ = false;
  QTimer* recent_write_ = nullptr;
  static constexpr int RECENT_WRITE_AFTER_MS = 500;
  bool gesture_ = false;
  void redraw_frame(bool gesture);
  void catch_up_minimap();

  CommandTable commands_;
  QString icon_path_;
  QMenu* recent_menu_ = nullptr;
  QLabel* status_label_ = nullptr;
  QWidget* body_ = nullptr;
  CanvasWidget* canvas_ = nullptr;
  EditorState state_;
  ViewCaches caches_;
  std::unique_ptr<Geometry> geo_;
  AppEditorUi editor_ui_{*this};
  std::unique_ptr<Editor> editor_;
  std::unique_ptr<DeviceCommands> devices_;
  std::unique_ptr<ObjectWiring> objects_;
  CanvasEvents canvas_events_{*this};
  std::unique_ptr<CanvasMouseHost> mouse_;
  ToolbarRow* toolbar_ = nullptr;
  SearchBar* search_bar_ = nullptr;
  SidePanel* side_panel_ = nullptr;
  bool closing_ = false;
  int busy_ = 0;  // open begin_busy() calls
  std::unique_ptr<HelpCommands> help_;
};

}  // namespace kolvera

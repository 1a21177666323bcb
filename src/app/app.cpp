#include "app/app.h"

#include <algorithm>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "app/autosave_dialog.h"
#include "app/help_wiring.h"
#include "app/menu_table.h"
#include "app/object_wiring.h"
#include "app/search_bar.h"
#include "app/side_panel.h"
#include "app/toolbar.h"
#include "app/window_timers.h"
#include "common/paths.h"
#include "common/text.h"
#include "common/texts.h"
#include "common/theme.h"
#include "editing/view_commands.h"
#include "library/icon_filing.h"
#include "model/recent_files.h"
#include "reports/excel_workbook.h"
#include "view/canvas_widget.h"
#include "view/minimap.h"
#include "view/warm_up.h"
#include "widgets/chrome_style.h"
#include "widgets/window_geometry.h"
#include "widgets/window_tools.h"

namespace kolvera {

App::App(Ports ports, QWidget* parent)
    : QMainWindow(parent),
      qt_files_(this),
      qt_boxes_(this),
      files_(ports.files ? ports.files : &qt_files_),
      boxes_(ports.boxes ? ports.boxes : &qt_boxes_),
      restarter_(ports.restarter ? ports.restarter : &process_restarter_),
      settings_(settings_dir()) {
  setObjectName("App");
  setWindowTitle(qstr(T("app_title")));

  QScreen* screen = QGuiApplication::primaryScreen();
  const QRect sr = screen ? screen->geometry() : QRect(0, 0, 1920, 1080);
  const WindowGeometry g = main_window_geometry(sr.width(), sr.height());
  resize(g.w, g.h);
  move(sr.x() + g.x, sr.y() + g.y);
  setMinimumSize(MAIN_MIN_W, MAIN_MIN_H);

  const QString icon = qstr(app_dir()) + "/logo.ico";
  if (QFileInfo(icon).isFile()) {
    QIcon qi(icon);
    if (!qi.isNull()) {
      setWindowIcon(qi);
      icon_path_ = icon;
    }
  }
  set_window_icon_path(this, icon_path_);

  apply_chrome_style();

  SessionHooks hooks;
  hooks.after_load = [this](const std::vector<DeviceIcon>& icons, LoadOrigin origin) {
    after_load(icons, origin);
  };
  hooks.after_new = [this] { after_new(); };
  hooks.after_open = [this] {
    QTimer::singleShot(window_timers::CENTER_AFTER_OPEN_MS, this, [this] { run("center_view"); });
  };
  hooks.push_recent = [this](const std::string& p) {
    // The list is written a moment later: the write waits for the disk, and the opened project is
    // drawn first. Closing the window writes the configuration anyway.
    push_recent(settings_.values().recent_files, p);
    rebuild_recent_menu();
    if (recent_write_) recent_write_->start();
  };
  hooks.forget_recent = [this](const std::string& p) {
    settings_.forget_recent(p);
    rebuild_recent_menu();
  };
  hooks.save_config = [this] { (void)settings_.save(); };
  session_ = std::make_unique<ProjectSession>(*files_, *boxes_, *this, *this, std::move(hooks),
                                              [] { return user_dir(); });

  // The settings decide theme, language and autosave before anything is built from them.
  (void)settings_.load();
  state_.dark_mode = settings_.values().dark_mode;
  state_.theme = theme_colors(state_.dark_mode);
  geo_ = std::make_unique<Geometry>(session_->doc());
  editor_ = std::make_unique<Editor>(*session_, state_, *geo_, editor_ui_);
  devices_ = std::make_unique<DeviceCommands>(*this);
  devices_->templates().load();
  mouse_ = std::make_unique<CanvasMouseHost>(*this);

  autosave_timer_ = new QTimer(this);
  recent_write_ = new QTimer(this);
  recent_write_->setSingleShot(true);
  recent_write_->setInterval(RECENT_WRITE_AFTER_MS);
  connect(recent_write_, &QTimer::timeout, this, [this] { (void)settings_.save(); });
  minimap_catch_up_ = new QTimer(this);
  minimap_catch_up_->setSingleShot(true);
  minimap_catch_up_->setInterval(window_timers::MINIMAP_CATCH_UP_MS);
  connect(minimap_catch_up_, &QTimer::timeout, this, [this] { catch_up_minimap(); });
  autosave_timer_->setSingleShot(true);
  connect(autosave_timer_, &QTimer::timeout, this, [this] { autosave_tick(); });

  register_commands();
  build_menu();
  rebuild_recent_menu();
  build_toolbar();
  build_body();
  build_statusbar();
  redraw();
  // Once the window waits for input: the first project opened is then drawn with fonts made already.
  QTimer::singleShot(0, this, [this] { warm_up_texts(state_, caches_); });
}

App::~App() = default;

void App::apply_chrome_style() {
  setStyleSheet(QString("QMainWindow#App { background: %1; }"
                        "QMenuBar { background: %2; color: white; }"
                        "QMenuBar::item:selected { background: %3; color: white; }"
                        "QMenu { background: %2; color: white; }"
                        "QMenu::item:selected { background: %3; color: white; }"
                        "QMenu::item:disabled { color: #6b7280; }"
                        // Every combo box of the program shares one look.
                        "QComboBox { background: %3; color: white; }"
                        "QComboBox QAbstractItemView { background: %3; color: white; }")
                    .arg(qstr(BG_COLOR))
                    .arg(CHROME.PANEL)
                    .arg(CHROME.FIELD) +
                // and every spin box too, with arrows on its step buttons.
                spin_box_style());
}

void App::register_commands() {
  // Quit asks about unsaved changes like the close button (it goes through closeEvent).
  commands_.add("quit", [this] { close(); });
  commands_.add("new", [this] { session_->new_project(); });
  commands_.add("open", [this] { session_->open(); });
  commands_.add("save", [this] { session_->save(); });
  commands_.add("save_as", [this] { session_->save_as(); });
  commands_.add("start_autosave", [this] { start_autosave(); });
  register_library_commands();
  register_pdf_commands();
  help_ = std::make_unique<HelpCommands>(*this, *boxes_);
  help_->register_commands(commands_);
  register_object_commands();
  commands_.add("show_autosave_settings", [this] { show_autosave_settings(); });
  commands_.add("export_xlsx", [this] {
    export_xlsx(doc(), session_->file_path(), [this] { return session_->get_projekt_dir(); },
                {*files_, *boxes_, *this});
  });
  commands_.add("toggle_theme", [this] { toggle_theme_command(); });
  commands_.add("toggle_language", [this] { toggle_language(); });
  register_editing_commands(commands_, *editor_, this);
  devices_->register_commands(commands_);
  devices_->set_icon_library(icon_library_.get());
  devices_->set_edit_connection([this](std::int64_t id) { objects().edit_connection(id); });
  commands_.add("zoom_in", [this] {
    const CanvasSize c = canvas_->canvas_size();
    zoom_about(c.w / 2, c.h / 2, ZOOM_BUTTON_IN);
  });
  commands_.add("zoom_out", [this] {
    const CanvasSize c = canvas_->canvas_size();
    zoom_about(c.w / 2, c.h / 2, ZOOM_BUTTON_OUT);
  });
  commands_.add("zoom_reset", [this] {
    set_view(ViewState{});
    run("fit_view");
  });
  commands_.add("fit_view", [this] {
    const CanvasSize c = canvas_->canvas_size();
    if (auto v = fit_view(doc(), *geo_, c.w, c.h)) set_view(*v);
  });
  commands_.add("center_view", [this] {
    const CanvasSize c = canvas_->canvas_size();
    if (auto v = center_view(doc(), *geo_, state_.view, c.w, c.h)) set_view(*v);
  });
  commands_.add("search_jump", [this] {
    const CanvasSize c = canvas_->canvas_size();
    auto j = kolvera::search_jump(doc(), *geo_, state_.view, state_.filter_text, state_.search_idx, c.w, c.h);
    if (!j) return;
    state_.view = j->view;
    state_.search_idx = j->next_idx;
    editor_->select_node(j->node_id);
    // Replaces the repaint's own count until the next repaint.
    search_bar_->set_search_info(j->label);
  });
}

void App::set_window_title(const std::string& title) {
  setWindowTitle(qstr(title));
}

void App::rebuild_recent_menu() {
  if (!recent_menu_) return;
  recent_menu_->clear();
  for (const RecentMenuEntry& e : recent_menu_entries(settings_.values().recent_files)) {
    // A menu text takes "&" as a mnemonic and a tab as the start of a shortcut; file names may hold both.
    QAction* a = recent_menu_->addAction(qstr(strip_controls(e.label)).replace('&', "&&"));
    a->setEnabled(e.enabled);
    if (!e.enabled) continue;
    const std::string path = e.path;
    // Deferred: the entry's own menu is rebuilt by the open.
    connect(a, &QAction::triggered, this, [this, path] {
      QTimer::singleShot(0, this, [this, path] {
        try {
          session_->open_recent(path);
        } catch (const std::exception& ex) {
          boxes_->error("Fehler", ex.what());
        }
      });
    });
  }
}

void App::start_autosave() {
  const auto& v = settings_.values();
  if (auto delay = ProjectSession::start_autosave(v.autosave_enabled, v.autosave_interval)) {
    autosave_timer_->start(*delay);
  } else {
    autosave_timer_->stop();
  }
}

bool App::autosave_armed() const {
  return autosave_timer_->isActive();
}
int App::autosave_delay() const {
  return autosave_timer_->interval();
}

void App::autosave_tick() {
  const auto& v = settings_.values();
  const auto tick = session_->autosave_tick(v.autosave_enabled, v.autosave_interval);
  autosave_timer_->start(tick.next_delay_ms);
}

void App::show_autosave_settings() {
  auto& v = settings_.values();
  AutosaveSettings current{v.autosave_enabled,
                           static_cast<int>(std::clamp<std::int64_t>(v.autosave_interval, 1, 100000))};
  AutosaveDialogResult r = kolvera::show_autosave_settings(this, current, [&v](const AutosaveSettings& s) {
    v.autosave_enabled = s.enabled;
    v.autosave_interval = s.interval;
  });
  if (r.confirmed) {
    (void)settings_.save();
    start_autosave();
  }
}

void App::toggle_theme_command() {
  ThemeSwitch sw = toggle_theme(settings_);
  state_.theme = sw.colors;
  state_.dark_mode = settings_.values().dark_mode;
  emit theme_button_text_changed(qstr(sw.button_text));
  redraw();
}

void App::toggle_language() {
  switch_language(
      settings_, *boxes_, *restarter_, [this] { return session_->ask_save_changes(); },
      [this] {
        // The question was asked already; close without the guard and without asking again.
        closing_ = true;
        (void)settings_.save();
        close();
      });
}

void App::after_load(const std::vector<DeviceIcon>& icons, LoadOrigin origin) {
  side_panel_->build_kunden_box(doc().project);
  update_info();
  // Decoded pictures and icons are checked against their data on use, so an undo step keeps them.
  if (origin != LoadOrigin::snapshot) caches_.document_replaced();
  // The overview map of a large project costs as much as the canvas: it follows with the fitted view.
  minimap_may_wait_ = true;
  editor_->document_loaded(origin);
  deselect();
  (void)file_device_icons_into_library(icons);  // silent side task
  QTimer::singleShot(window_timers::FIT_AFTER_LOAD_MS, this, [this] { run("fit_view"); });
}

void App::after_new() {
  caches_.document_replaced();
  editor_->document_started();
  side_panel_->build_kunden_box(doc().project);
  deselect();
}

void App::deselect() {
  editor_->deselect();
}

void App::forget_picture(std::int64_t id) {
  caches_.pictures.erase(id);
}

void App::redraw() {
  redraw_frame(false);
}

void App::redraw_during_gesture() {
  redraw_frame(true);
}

void App::redraw_frame(bool gesture) {
  if (!canvas_) return;
  FrameOptions options;
  options.minimap.may_lag = gesture;
  options.minimap.may_wait = std::exchange(minimap_may_wait_, false);
  const std::string info = redraw_canvas(doc(), *geo_, state_, caches_, *canvas_, options);
  minimap_behind_ = canvas_->frame() && canvas_->frame()->minimap.behind;
  if (minimap_catch_up_ && minimap_behind_)
    minimap_catch_up_->start();
  else if (minimap_catch_up_)
    minimap_catch_up_->stop();
  if (search_bar_) search_bar_->set_search_info(info);
}

void App::catch_up_minimap() {
  if (!canvas_ || !minimap_behind_) return;
  const CanvasSize size = canvas_->canvas_size();
  auto map =
      std::make_shared<const MinimapFrame>(build_minimap(doc(), *geo_, state_, caches_, size.w, size.h));
  minimap_behind_ = map->behind;
  canvas_->set_minimap_frame(std::move(map));
}

void App::set_view(const ViewState& v) {
  state_.view = v;
  toolbar_->set_zoom_percent(zoom_percent_text(v.zoom));
  redraw();
}

void App::zoom_about(double cx, double cy, double f) {
  set_view(zoom_at(state_.view, cx, cy, f));
}

void App::CanvasEvents::on_resize(int, int) {
  app_.redraw();
}

// A button held over the canvas is a gesture: its frames may leave the overview map behind.
void App::CanvasEvents::on_press(const CanvasMouse& m) {
  app_.gesture_ = m.buttons != Qt::NoButton;
  app_.mouse().press(m);
}
void App::CanvasEvents::on_motion(const CanvasMouse& m) {
  app_.gesture_ = m.buttons != Qt::NoButton;
  app_.mouse().motion(m);
}
void App::CanvasEvents::on_release(const CanvasMouse& m) {
  app_.gesture_ = m.buttons != Qt::NoButton;
  app_.mouse().release(m);
  // The gesture is over: the overview map shows the model as it is now.
  if (!app_.gesture_) app_.catch_up_minimap();
}
void App::CanvasEvents::on_double_click(const CanvasMouse& m) {
  app_.mouse().double_click(m);
}

void App::CanvasEvents::on_wheel(double x, double y, int delta, Qt::KeyboardModifiers) {
  // Touchpads report fractions of a notch: a zoom step for every whole notch gathered.
  for (int steps = wheel_.feed(delta); steps != 0; steps += steps > 0 ? -1 : 1)
    app_.zoom_about(x, y, steps > 0 ? ZOOM_WHEEL_IN : ZOOM_WHEEL_OUT);
}

void App::CanvasEvents::on_minimap_press(double px, double py) {
  const CanvasSize size = app_.canvas_->canvas_size();
  if (auto v = minimap_click(app_.doc(), *app_.geo_, app_.state_.view, px, py, size.w, size.h)) {
    app_.state_.view = *v;
    app_.redraw();
  }
}

void App::CanvasEvents::on_minimap_toggle() {
  // The frame always carries the overview map, so showing or hiding it repaints nothing else.
  app_.state_.minimap_visible = !app_.state_.minimap_visible;
  app_.canvas_->set_minimap_visible(app_.state_.minimap_visible);
}

void App::run(std::string_view op) {
  try {
    commands_.run(op);
  } catch (const std::exception& e) {
    boxes_->error("Fehler", e.what());
  } catch (...) {
    boxes_->error("Fehler", "Unbekannter Fehler");
  }
}

void App::build_menu() {
  QMenuBar* bar = menuBar();
  QMenu* menus[3] = {bar->addMenu(qstr(T("m_file"))), nullptr, nullptr};
  MenuId current = MenuId::File;
  auto menu_of = [&](MenuId id) -> QMenu* {
    int i = static_cast<int>(id);
    if (!menus[i]) {
      static constexpr std::string_view keys[] = {"m_file", "m_edit", "m_help"};
      menus[i] = bar->addMenu(qstr(T(keys[i])));
    }
    return menus[i];
  };
  // Accelerator texts label the entries; the shortcuts themselves are the window's key bindings below.
  for (const MenuEntry& e : menu_entries()) {
    current = e.menu;
    QMenu* m = menu_of(current);
    if (e.key.empty()) {
      m->addSeparator();
      continue;
    }
    if (e.op == "recent") {
      recent_menu_ = m->addMenu(qstr(T(e.key)));
      QAction* none = recent_menu_->addAction(qstr(T("m_recent_none")));
      none->setEnabled(false);
      continue;
    }
    QString label = qstr(T(e.key));
    if (!e.accelerator.empty()) label += "\t" + qstr(e.accelerator);
    const std::string op(e.op);
    QAction* a = m->addAction(label);
    connect(a, &QAction::triggered, this, [this, op] { run(op); });
  }
  for (const KeyBinding& k : key_bindings()) {
    auto* a = new QAction(this);
    a->setShortcut(QKeySequence(qstr(k.sequence)));
    a->setShortcutContext(Qt::WindowShortcut);
    const std::string op(k.op);
    connect(a, &QAction::triggered, this, [this, op] { run(op); });
    addAction(a);
  }
  QTimer::singleShot(window_timers::AUTOSAVE_START_MS, this, [this] { run("start_autosave"); });
  QTimer::singleShot(window_timers::SILENT_UPDATE_CHECK_MS, this, [this] { run("check_update_silent"); });
}

void App::build_toolbar() {
  auto run_op = [this](const std::string& op) { run(op); };
  toolbar_ = new ToolbarRow(run_op, settings_.values().dark_mode, this);
  search_bar_ = new SearchBar(run_op, this);
  search_bar_->set_on_text_changed([this](const std::string& text) {
    state_.filter_text = text;
    state_.search_idx = 0;
    redraw();
  });
  search_bar_->set_on_focus([this] { prepare_search(doc(), caches_); });
  connect(this, &App::theme_button_text_changed, this,
          [this] { toolbar_->set_theme_dark(settings_.values().dark_mode); });
}

void App::build_body() {
  // The window's central area, top to bottom: toolbar row, search row, the body (canvas and side panel)
  // and the status line.
  auto* outer = new QWidget(this);
  auto* v = new QVBoxLayout(outer);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);
  setCentralWidget(outer);
  v->addWidget(toolbar_);
  v->addWidget(search_bar_);

  body_ = new QWidget(outer);
  body_->setObjectName("body");
  body_->setStyleSheet(QString("QWidget#body { background: %1; }").arg(qstr(BG_COLOR)));
  v->addWidget(body_, 1);
  auto* row = new QHBoxLayout(body_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  canvas_ = new CanvasWidget(body_);
  canvas_->setCursor(Qt::CrossCursor);
  canvas_->set_input(&canvas_events_);
  row->addWidget(canvas_, 1);

  side_panel_ = new SidePanel([this](const std::string& op) { run(op); }, body_);
  row->addWidget(side_panel_);
  side_panel_->build_kunden_box(doc().project);
  update_info();
}

void App::update_info() {
  side_panel_->update_info(doc(), state_.selected_node, state_.selected_conn);
}

void App::build_statusbar() {
  // A plain label rather than QStatusBar, which clears messages by itself; a message stays until the next.
  // The first text is the same in both languages.
  status_label_ = new QLabel("Bereit", centralWidget());
  status_label_->setObjectName("status_line");
  status_label_->setTextFormat(Qt::PlainText);
  QFont f = status_label_->font();
  f.setPointSize(8);
  status_label_->setFont(f);
  status_label_->setStyleSheet(
      QString("QLabel#status_line { background: #0a1020; color: %1; padding: 2px 10px; }").arg(qstr(MUTED)));
  centralWidget()->layout()->addWidget(status_label_);
}

void App::status(const std::string& msg) {
  status_label_->setText(qstr(msg));
}

std::string App::status_text() const {
  return status_label_->text().toStdString();
}

void App::begin_busy() {
  if (busy_++ > 0) return;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  // Painted now: while the work runs the event loop does not, and the area of the file dialog just
  // closed would stay empty. repaint() paints without running other events (timers, input).
  repaint();
}

void App::end_busy() {
  if (busy_ == 0 || --busy_ > 0) return;
  QGuiApplication::restoreOverrideCursor();
}

bool App::confirm_close() {
  return session_->on_close();
}

void App::close_without_asking() {
  closing_ = true;
  close();
}

void App::closeEvent(QCloseEvent* e) {
  bool may_close = closing_;
  if (!may_close) {
    // An error here keeps the window, and with it the project, open.
    try {
      may_close = confirm_close();
    } catch (const std::exception& ex) {
      boxes_->error("Fehler", ex.what());
    }
  }
  if (may_close) {
    closing_ = true;
    e->accept();
  } else {
    e->ignore();
  }
}

}  // namespace kolvera

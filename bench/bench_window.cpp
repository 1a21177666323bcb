// The real main window as a user meets it, on the reference project of 5,000 devices and on the
// generated one of 50,000: Open, dragging one device and a group of 100 at zoom 1, search keystrokes at
// the fitted view, cold wheel steps from the fitted view, and the peak memory of a run doing all that.
//
// What is measured: the window (App, as the program makes it) is shown on the offscreen platform with a
// canvas of 1620 × 972 pixels. Input goes to the canvas or the search field as Qt events; a step's time
// runs from just before the event is sent to the end of the event-loop pass in which the canvas was
// painted (paint events counted on the canvas widget, so the time holds building the frame, painting it
// and putting the window's image out). Frames the program paints later on its own (timers, a settling
// frame) belong to the step as well: a step ends only after the canvas stayed unpainted for 150 ms,
// and its time is that of its last frame. Open also reports its first frame on its own, the first
// moment the user sees the new project. Each benchmark reports the median and the worst step as
// counters; the benchmark's own time is the sum of its timed steps.
//
// The memory figure is the process's peak (VmHWM): run that benchmark on its own, e.g.
// `bench_window --benchmark_filter='PeakMemory/5000$'`.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QLineEdit>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include "app/app.h"
#include "app/search_bar.h"
#include "support/main.h"
#include "support/memory.h"
#include "support/reference.h"
#include "view/canvas_widget.h"

namespace kolvera {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int CANVAS_W = 1620, CANVAS_H = 972;
constexpr double QUIET_MS = 150;     // a step is over when the canvas stays unpainted this long
constexpr double LIMIT_MS = 120000;  // a step that paints nothing in this time failed
constexpr double DRAG_STEP_PX = 60;  // more than a grid step at zoom 1
constexpr int DRAG_STEPS = 10, WHEEL_STEPS = 10, GROUP = 100;

double ms_between(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// The reference project of `devices` devices (the 50,000 one made at run time).
std::optional<std::string> project_path(int devices) {
  return bench::reference_path(("project_" + std::to_string(devices) + ".json").c_str());
}

// Message boxes that never wait for a person: errors are kept for the benchmark to report.
struct QuietBoxes : MessageBoxes {
  std::string last_error;
  void error(const std::string& t, const std::string& x) override { last_error = t + ": " + x; }
  void warning(const std::string& t, const std::string& x) override { last_error = t + ": " + x; }
  void info(const std::string&, const std::string&) override {}
  bool ask_yes_no(const std::string&, const std::string&) override { return false; }
  Answer ask_yes_no_cancel(const std::string&, const std::string&) override { return Answer::no; }
};

struct NoFiles : FileChooser {
  std::optional<std::string> open_file(const OpenFileRequest&) override { return std::nullopt; }
  std::optional<std::string> save_file(const SaveFileRequest&) override { return std::nullopt; }
};

// Counts the paint events the canvas receives.
class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return QObject::eventFilter(o, e);
  }
};

struct Painted {
  double first_ms = -1, last_ms = -1;  // from the input to the first and the last frame
  int frames = 0;
};

// The main window, shown, with its canvas at the measured size.
struct Window {
  QuietBoxes boxes;
  NoFiles files;
  PaintCounter counter;
  std::unique_ptr<App> app;

  Window() {
    app = std::make_unique<App>(App::Ports{&files, &boxes, nullptr});
    // Nothing but the measured steps: no autosave copy and no update check in the middle of a run.
    app->commands().add("start_autosave", [] {});
    app->commands().add("check_update_silent", [] {});
    canvas()->installEventFilter(&counter);
    app->show();
    (void)QTest::qWaitForWindowExposed(app.get());
    // The chrome around the canvas stays; the window grows by what the canvas lacks.
    for (int i = 0; i < 3 && !canvas_sized(); ++i) {
      app->resize(app->size() + QSize(CANVAS_W, CANVAS_H) - canvas()->size());
      quiet();
    }
    quiet();
  }

  CanvasWidget* canvas() const { return app->canvas(); }
  bool canvas_sized() const { return canvas()->size() == QSize(CANVAS_W, CANVAS_H); }

  // Runs the event loop after an input sent at `t0` until the canvas stayed unpainted for QUIET_MS
  // after a frame (or, without `need_frame`, after `t0` as well).
  Painted settle(Clock::time_point t0, bool need_frame = true) {
    Painted r;
    int seen = counter.paints;
    Clock::time_point last = t0;
    QTimer wake;
    wake.setSingleShot(true);
    for (;;) {
      const double idle = ms_between(last, Clock::now());
      const double wait = r.frames > 0 || !need_frame ? QUIET_MS : LIMIT_MS;
      if (idle >= wait) break;
      wake.start(static_cast<int>(wait - idle) + 1);
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      if (counter.paints != seen) {
        seen = counter.paints;
        last = Clock::now();
        r.last_ms = ms_between(t0, last);
        if (r.frames++ == 0) r.first_ms = r.last_ms;
      }
    }
    return r;
  }
  // The untimed wait between steps, for whatever the last input still brings.
  void quiet() { settle(Clock::now(), false); }

  // Opens the project the way Open does after the file dialog; the fitted view has settled on return.
  Painted open(const std::string& path, bool* ok) {
    const auto t0 = Clock::now();
    *ok = app->session().open_path(path);
    return settle(t0);
  }

  void send_mouse(QEvent::Type type, QPointF at, Qt::MouseButtons held, Qt::KeyboardModifiers mods = {}) {
    QMouseEvent e(type, at, canvas()->mapToGlobal(at),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, mods);
    QCoreApplication::sendEvent(canvas(), &e);
  }
  void press(QPointF at, Qt::KeyboardModifiers mods = {}) {
    send_mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, mods);
  }
  void move(QPointF at) { send_mouse(QEvent::MouseMove, at, Qt::LeftButton); }
  void release(QPointF at, Qt::KeyboardModifiers mods = {}) {
    send_mouse(QEvent::MouseButtonRelease, at, Qt::NoButton, mods);
  }
  void wheel_in(QPointF at) {
    QWheelEvent e(at, canvas()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(canvas(), &e);
  }

  // The canvas position of the middle of device `id`'s card.
  std::optional<QPointF> card_centre(std::int64_t id) const {
    const ViewState& v = app->state().view;
    for (const auto& b : app->geometry().cards().boxes)
      if (b.id == id) return QPointF((b.x + b.w / 2) * v.zoom + v.pan_x, (b.y + b.h / 2) * v.zoom + v.pan_y);
    return std::nullopt;
  }
  // Puts the view at `zoom` with device `id` in the middle of the canvas, and waits for the frame.
  void look_at(std::int64_t id, double zoom) {
    for (const auto& b : app->geometry().cards().boxes)
      if (b.id == id) {
        app->state().view =
            ViewState{zoom, CANVAS_W / 2.0 - (b.x + b.w / 2) * zoom, CANVAS_H / 2.0 - (b.y + b.h / 2) * zoom};
        app->redraw();
        quiet();
        return;
      }
  }
};

// The timed steps of a benchmark: median and worst as counters, their sum as the iteration's time.
struct Steps {
  std::vector<double> ms;
  double iteration = 0;
  bool failed = false;

  void add(const Painted& p) {
    if (p.frames == 0) failed = true;
    ms.push_back(p.last_ms);
    iteration += p.last_ms;
  }
  void end_iteration(benchmark::State& state) {
    state.SetIterationTime(iteration / 1000.0);
    iteration = 0;
  }
  static double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  }
  void report(benchmark::State& state, const std::string& prefix = "") const {
    if (failed) state.SkipWithError("a step painted no canvas frame");
    state.counters[prefix + "median_ms"] = median(ms);
    state.counters[prefix + "worst_ms"] = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
    state.counters[prefix + "steps"] = static_cast<double>(ms.size());
  }
};

// A shown window with the project open at the fitted view; none, with the benchmark skipped, when the
// project cannot be made or opened.
std::unique_ptr<Window> opened_window(benchmark::State& state, Painted* open_times = nullptr) {
  const auto path = project_path(static_cast<int>(state.range(0)));
  if (!path) {
    state.SkipWithError("project not available");
    return nullptr;
  }
  auto w = std::make_unique<Window>();
  if (!w->canvas_sized()) {
    state.SkipWithError("the canvas did not take the measured size");
    return nullptr;
  }
  bool ok = false;
  const Painted p = w->open(*path, &ok);
  if (!ok) {
    state.SkipWithError(("open failed: " + w->boxes.last_error).c_str());
    return nullptr;
  }
  if (open_times) *open_times = p;
  return w;
}

// The device in the middle of the project: the card nearest the centre of all cards.
std::int64_t middle_device(const Window& w) {
  const auto& boxes = w.app->geometry().cards().boxes;
  double x1 = 1e300, y1 = 1e300, x2 = -1e300, y2 = -1e300;
  for (const auto& b : boxes)
    x1 = std::min(x1, b.x), y1 = std::min(y1, b.y), x2 = std::max(x2, b.x + b.w),
    y2 = std::max(y2, b.y + b.h);
  const double mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
  std::int64_t best = 0;
  double best_d = 1e300;
  for (const auto& b : boxes) {
    const double d =
        (b.x + b.w / 2 - mx) * (b.x + b.w / 2 - mx) + (b.y + b.h / 2 - my) * (b.y + b.h / 2 - my);
    if (d < best_d) best_d = d, best = b.id;
  }
  return best;
}

// Presses on device `id` at zoom 1 and drags it DRAG_STEPS times by DRAG_STEP_PX (rightwards, or
// leftwards when `back`), zig-zagging by half a step; each move is timed.
void drag_device(Window& w, std::int64_t id, bool back, Steps& steps) {
  w.look_at(id, 1.0);
  const auto at = w.card_centre(id);
  if (!at) {
    steps.failed = true;
    return;
  }
  w.press(*at);
  w.quiet();
  QPointF p = *at;
  for (int i = 0; i < DRAG_STEPS; ++i) {
    p = *at + QPointF((back ? -1 : 1) * DRAG_STEP_PX * (i + 1), i % 2 ? DRAG_STEP_PX / 2 : 0);
    const auto t0 = Clock::now();
    w.move(p);
    steps.add(w.settle(t0));
  }
  w.release(p);
  w.quiet();
}

// Selects GROUP devices around the middle of the project with Shift clicks, ten rows of ten cards, at a
// zoom that shows them all. False when the selection did not come out as GROUP devices.
bool select_group(Window& w, std::int64_t middle) {
  w.app->editor().deselect();
  w.look_at(middle, 0.4);
  const ViewState& v = w.app->state().view;
  std::vector<std::pair<double, std::int64_t>> near;
  const auto mid = w.card_centre(middle);
  for (const auto& b : w.app->geometry().cards().boxes) {
    const double cx = (b.x + b.w / 2) * v.zoom + v.pan_x - mid->x(),
                 cy = (b.y + b.h / 2) * v.zoom + v.pan_y - mid->y();
    near.emplace_back(std::max(std::abs(cx) / 1.8, std::abs(cy)), b.id);  // the grid is wider than high
  }
  std::sort(near.begin(), near.end());
  near.resize(std::min<std::size_t>(near.size(), GROUP));
  for (const auto& [d, id] : near) {
    const auto at = w.card_centre(id);
    w.press(*at, Qt::ShiftModifier);
    w.release(*at, Qt::ShiftModifier);
  }
  w.quiet();
  return w.app->state().multi_selected.size() == static_cast<std::size_t>(GROUP);
}

// Open → the first canvas frame (the target row) and → the settled, fitted frame; a fresh window every
// time, as after a program start.
void BM_Open(benchmark::State& state) {
  Steps first, settled;
  for (auto _ : state) {
    Painted p;
    auto w = opened_window(state, &p);
    if (!w) return;
    first.ms.push_back(p.first_ms);
    settled.add(p);
    state.SetIterationTime(p.first_ms / 1000.0);
  }
  first.report(state, "first_frame_");
  settled.report(state, "settled_");
}

// Drags device `id` to and fro once per iteration, each move timed.
void drag_steps(benchmark::State& state, Window& w, std::int64_t id) {
  Steps steps;
  bool back = false;
  for (auto _ : state) {
    drag_device(w, id, back, steps);
    back = !back;
    steps.end_iteration(state);
  }
  steps.report(state);
}

// One device dragged at zoom 1: every 60-pixel move to its painted frame.
void BM_DragOneDevice(benchmark::State& state) {
  auto w = opened_window(state);
  if (!w) return;
  drag_steps(state, *w, middle_device(*w));
}

// A group of 100 selected devices dragged at zoom 1 by one of them.
void BM_DragGroup(benchmark::State& state) {
  auto w = opened_window(state);
  if (!w) return;
  const std::int64_t id = middle_device(*w);
  if (!select_group(*w, id)) {
    state.SkipWithError("the group selection did not take 100 devices");
    return;
  }
  drag_steps(state, *w, id);
  state.counters["group"] = static_cast<double>(w->app->state().multi_selected.size());
}

// Keystrokes in the search field at the fitted view: "s", Backspace, "r", Backspace.
void BM_SearchKeystroke(benchmark::State& state) {
  auto w = opened_window(state);
  if (!w) return;
  QLineEdit* entry = w->app->search_bar()->entry();
  entry->setFocus();
  Steps steps;
  for (auto _ : state) {
    for (Qt::Key k : {Qt::Key_S, Qt::Key_Backspace, Qt::Key_R, Qt::Key_Backspace}) {
      const auto t0 = Clock::now();
      QTest::keyClick(entry, k);
      steps.add(w->settle(t0));
    }
    steps.end_iteration(state);
  }
  steps.report(state);
}

// Ten wheel steps in at a point off the centre, from the fitted view of a freshly opened window, so
// that every zoom level is new to the window's caches.
void BM_ColdWheelSteps(benchmark::State& state) {
  Steps steps;
  for (auto _ : state) {
    auto w = opened_window(state);
    if (!w) return;
    const QPointF at(CANVAS_W * 0.6, CANVAS_H * 0.4);
    for (int i = 0; i < WHEEL_STEPS; ++i) {
      const auto t0 = Clock::now();
      w->wheel_in(at);
      steps.add(w->settle(t0));
    }
    steps.end_iteration(state);
  }
  steps.report(state);
}

// One run of everything above, then the process's peak resident set.
void BM_PeakMemory(benchmark::State& state) {
  const double before = bench::peak_rss_mb();
  for (auto _ : state) {
    auto w = opened_window(state);
    if (!w) return;
    Steps steps;
    QLineEdit* entry = w->app->search_bar()->entry();
    for (Qt::Key k : {Qt::Key_S, Qt::Key_Backspace, Qt::Key_R, Qt::Key_Backspace}) {
      const auto t0 = Clock::now();
      QTest::keyClick(entry, k);
      steps.add(w->settle(t0));
    }
    for (int i = 0; i < WHEEL_STEPS; ++i) {
      const auto t0 = Clock::now();
      w->wheel_in(QPointF(CANVAS_W * 0.6, CANVAS_H * 0.4));
      steps.add(w->settle(t0));
    }
    const std::int64_t id = middle_device(*w);
    drag_device(*w, id, false, steps);
    if (select_group(*w, id)) drag_device(*w, id, true, steps);
    if (steps.failed) state.SkipWithError("a step painted no canvas frame");
    steps.end_iteration(state);
  }
  state.counters["peak_MB"] = bench::peak_rss_mb();
  state.counters["peak_before_MB"] = before;
}

// Both projects; few repetitions, since every step waits for the window to fall quiet.
void projects(benchmark::internal::Benchmark* b) {
  b->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseManualTime();
}
BENCHMARK(BM_Open)->Apply(projects)->Iterations(3);
BENCHMARK(BM_DragOneDevice)->Apply(projects)->Iterations(4);
BENCHMARK(BM_DragGroup)->Apply(projects)->Iterations(4);
BENCHMARK(BM_SearchKeystroke)->Apply(projects)->Iterations(5);
BENCHMARK(BM_ColdWheelSteps)->Apply(projects)->Iterations(3);
BENCHMARK(BM_PeakMemory)->Apply(projects)->Iterations(1);

}  // namespace
}  // namespace kolvera

int main(int argc, char** argv) {
  // The window never touches the user's own settings, recent files or image library.
  QTemporaryDir home;
  if (home.isValid()) {
    qputenv("HOME", home.path().toUtf8());
    qputenv("APPDATA", (home.path() + "/appdata").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
  }
  return kolvera::bench::run_benchmarks(argc, argv);
}

// The edit commands on large projects: taking an undo step, one undo or redo until the canvas shows the
// restored project (the restore, the window's load work and one frame built and painted at zoom 1), the
// memory that fifty steps add, deleting every device, pasting many and auto arrange. With paint = 0 the
// command alone, with paint = 1 including the repaint that ends it. Generated projects of 200, 1,000 and
// 5,000 devices; devices = 0 is the reference project of 5,000 devices.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QImage>
#include <QPainter>

#include "common/files.h"
#include "editing/editor.h"
#include "editing/view_commands.h"
#include "support/generate.h"
#include "support/main.h"
#include "support/reference.h"
#include "view/frame.h"
#include "view/minimap_widget.h"
#include "view/replay.h"

namespace kolvera {
namespace {

constexpr int W = 1600, H = 900;

struct NoFiles : FileChooser {
  std::optional<std::string> open_file(const OpenFileRequest&) override { return std::nullopt; }
  std::optional<std::string> save_file(const SaveFileRequest&) override { return std::nullopt; }
};
struct NoBoxes : MessageBoxes {
  void error(const std::string&, const std::string&) override {}
  void warning(const std::string&, const std::string&) override {}
  void info(const std::string&, const std::string&) override {}
  bool ask_yes_no(const std::string&, const std::string&) override { return true; }
  Answer ask_yes_no_cancel(const std::string&, const std::string&) override { return Answer::no; }
};
struct NoWindow : StatusLine, WindowTitle {
  void show_status(const std::string&) override {}
  void set_window_title(const std::string&) override {}
};

// The window as far as the canvas goes: a repaint builds the frame and paints it with the overview map.
struct Canvas : EditorUi {
  Document* doc = nullptr;
  Geometry* geo = nullptr;
  EditorState* st = nullptr;
  ViewCaches caches;
  QImage image{W, H, QImage::Format_ARGB32_Premultiplied};
  QImage minimap{MM_W, MM_H, QImage::Format_ARGB32_Premultiplied};
  MinimapPainter minimap_painter;

  bool paint = true;
  void redraw() override {
    if (!paint) return;
    const Frame f = build_frame(*doc, *geo, *st, caches, {W, H});
    replay(f.canvas, image, QRectF(0, 0, W, H));
    QPainter p(&minimap);
    minimap_painter.paint(p, f.minimap);
  }
  int canvas_width() const override { return W; }
  int canvas_height() const override { return H; }
};

struct Bench {
  NoFiles files;
  NoBoxes boxes;
  NoWindow window;
  std::unique_ptr<ProjectSession> session;
  std::unique_ptr<Geometry> geo;
  EditorState st;
  Canvas canvas;
  std::unique_ptr<Editor> ed;

  explicit Bench(Document d) {
    SessionHooks hooks;
    // What the window does after a load, short of the deferred fit and the side panel.
    hooks.after_load = [this](const std::vector<DeviceIcon>&, LoadOrigin origin) {
      if (origin != LoadOrigin::snapshot) canvas.caches.document_replaced();
      ed->document_loaded(origin);
      ed->deselect();
    };
    session = std::make_unique<ProjectSession>(files, boxes, window, window, std::move(hooks),
                                               [] { return std::string("/nonexistent"); });
    session->doc() = std::move(d);
    geo = std::make_unique<Geometry>(session->doc());
    canvas.doc = &session->doc();
    canvas.geo = geo.get();
    canvas.st = &st;
    ed = std::make_unique<Editor>(*session, st, *geo, canvas);
    // Zoom 1 centred on the diagram: the view a user edits in. The fit that follows an undo is a later
    // event of its own.
    if (auto v = center_view(session->doc(), *geo, ViewState{}, W, H)) st.view = *v;
    canvas.redraw();
  }

  // A small edit, as a drag of one device would make.
  void nudge(int i) {
    Document& d = session->doc();
    Node& n = d.nodes.at_index(static_cast<std::size_t>(i) % d.nodes.size());
    n.x = Num(n.x.value() + 20);
    d.touch();
  }
};

std::unique_ptr<Bench> make(int devices) {
  if (devices > 0) return std::make_unique<Bench>(bench::generate_project(devices, 42));
  const auto path = std::filesystem::path(KOLVERA_BENCH_DATA) / "project_5000.json";
  auto text = read_file(path.string());
  if (!text) return nullptr;
  auto doc = load_data_text(*text);
  if (!doc) return nullptr;
  return std::make_unique<Bench>(std::move(*doc));
}

// Bytes in use on the heap.
double heap_bytes() {
  return static_cast<double>(mallinfo2().uordblks);
}

// devices = 0 stands for the reference project.
void BM_PushUndo(benchmark::State& state) {
  auto b = make(static_cast<int>(state.range(0)));
  if (!b) return state.SkipWithError("reference project not found");
  int i = 0;
  for (int k = 0; k < 50; ++k) b->ed->push_undo(), b->nudge(i++);  // a full stack, as after long editing
  for (auto _ : state) {
    b->ed->push_undo();
    state.PauseTiming();
    b->nudge(i++);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PushUndo)
    ->Arg(200)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(0)
    ->ArgName("devices")
    ->Unit(benchmark::kMillisecond);

// Alternately one undo and one redo, each until the frame is painted; with paint = 0 the restore alone.
void BM_UndoRedoToCanvas(benchmark::State& state) {
  auto b = make(static_cast<int>(state.range(0)));
  if (!b) return state.SkipWithError("reference project not found");
  b->canvas.paint = state.range(1) != 0;
  b->ed->push_undo();
  b->nudge(0);
  b->canvas.redraw();
  bool undo = true;
  for (auto _ : state) {
    if (undo) {
      b->ed->undo();
    } else {
      b->ed->redo();
    }
    undo = !undo;
  }
}
BENCHMARK(BM_UndoRedoToCanvas)
    ->ArgsProduct({{200, 1000, 5000, 0}, {0, 1}})
    ->ArgNames({"devices", "paint"})
    ->Unit(benchmark::kMillisecond);

// What fifty steps of small edits add to the program's memory, against the text form of one step.
void BM_FiftyStepsMemory(benchmark::State& state) {
  auto b = make(static_cast<int>(state.range(0)));
  if (!b) return state.SkipWithError("reference project not found");
  double added = 0;
  for (auto _ : state) {
    b->ed->clear_undo();
    const double before = heap_bytes();
    for (int k = 0; k < 50; ++k) {
      b->ed->push_undo();
      if (state.range(1)) {
        for (Node& n : b->session->doc().nodes) n.y = Num(n.y.value() + 20);
        b->session->doc().touch();
      } else {
        b->nudge(k);
      }
    }
    added = heap_bytes() - before;
  }
  state.counters["added_MB"] = added / 1e6;
  state.counters["text_step_MB"] =
      static_cast<double>(project_data(b->session->doc(), JsonWriter::Style::Compact).size()) / 1e6;
}
// all = 1: every step moves every device, as fifty runs of auto arrange would.
BENCHMARK(BM_FiftyStepsMemory)
    ->ArgsProduct({{5000, 0}, {0, 1}})
    ->ArgNames({"devices", "all"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Select all and delete in one step; the undo that puts them back is not timed.
void BM_DeleteAllDevices(benchmark::State& state) {
  auto b = make(static_cast<int>(state.range(0)));
  if (!b) return state.SkipWithError("reference project not found");
  b->canvas.paint = state.range(1) != 0;
  for (auto _ : state) {
    b->ed->select_all();
    b->ed->delete_selected();
    state.PauseTiming();
    if (!b->session->doc().nodes.empty()) state.SkipWithError("devices left");
    b->ed->undo();
    b->canvas.redraw();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DeleteAllDevices)
    ->ArgsProduct({{1000, 5000, 0}, {0, 1}})
    ->ArgNames({"devices", "paint"})
    ->Unit(benchmark::kMillisecond);

// Paste of `copied` devices copied from the project; the undo that removes them is not timed.
void BM_Paste(benchmark::State& state) {
  auto b = make(5000);
  b->canvas.paint = state.range(1) != 0;
  for (std::int64_t i = 1; i <= state.range(0); ++i)
    b->st.multi_selected.insert(b->session->doc().nodes.at_index(static_cast<std::size_t>(i)).id);
  b->ed->copy_selected();
  for (auto _ : state) {
    b->ed->paste();
    state.PauseTiming();
    b->ed->undo();
    b->canvas.redraw();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Paste)
    ->ArgsProduct({{200, 1000, 4000}, {0, 1}})
    ->ArgNames({"copied", "paint"})
    ->Unit(benchmark::kMillisecond);

void BM_AutoArrange(benchmark::State& state) {
  auto b = make(static_cast<int>(state.range(0)));
  if (!b) return state.SkipWithError("reference project not found");
  b->canvas.paint = state.range(1) != 0;
  for (auto _ : state) {
    b->ed->auto_layout();
    state.PauseTiming();
    b->ed->undo();
    b->canvas.redraw();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AutoArrange)
    ->ArgsProduct({{1000, 5000, 0}, {0, 1}})
    ->ArgNames({"devices", "paint"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kolvera

namespace kolvera {
namespace {

// The large reference projects: one undo step after fifty, and what fifty steps of one moved device add
// (project_500000.json too with KOLVERA_BENCH_HUGE=1, see support/reference.h).
void register_reference_benchmarks() {
  std::vector<const char*> names = {"project_50000.json"};
  if (bench::huge_projects_wanted()) names.push_back(bench::HUGE_REFERENCE_PROJECT);
  for (const char* name : names) {
    if (!bench::reference_path(name)) continue;
    const auto open = [name]() -> std::unique_ptr<Bench> {
      std::optional<Document> doc = bench::load_reference(name);
      return doc ? std::make_unique<Bench>(std::move(*doc)) : nullptr;
    };
    benchmark::RegisterBenchmark((std::string("BM_RefPushUndo/") + name).c_str(),
                                 [open](benchmark::State& state) {
                                   auto b = open();
                                   if (!b) return state.SkipWithError("reference project not readable");
                                   int i = 0;
                                   for (int k = 0; k < 50; ++k) b->ed->push_undo(), b->nudge(i++);
                                   for (auto _ : state) {
                                     b->ed->push_undo();
                                     state.PauseTiming();
                                     b->nudge(i++);
                                     state.ResumeTiming();
                                   }
                                 })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("BM_RefFiftyStepsMemory/") + name).c_str(),
                                 [open](benchmark::State& state) {
                                   auto b = open();
                                   if (!b) return state.SkipWithError("reference project not readable");
                                   const double project = heap_bytes();
                                   double added = 0;
                                   for (auto _ : state) {
                                     b->ed->clear_undo();
                                     const double before = heap_bytes();
                                     for (int k = 0; k < 50; ++k) b->ed->push_undo(), b->nudge(k);
                                     added = heap_bytes() - before;
                                   }
                                   state.counters["added_MB"] = added / 1e6;
                                   state.counters["project_MB"] = project / 1e6;
                                   state.counters["added_pct"] = 100 * added / project;
                                 })
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace
}  // namespace kolvera

int main(int argc, char** argv) {
  return kolvera::bench::run_benchmarks(argc, argv, kolvera::register_reference_benchmarks);
}

// One full redraw of the diagram: the model work of a frame (port cache, routes of what can be seen,
// the display list) and painting it into a 1600 × 900 image, plus the overview map. Generated projects
// of 200, 1,000 and 5,000 devices and the reference files under KOLVERA_BENCH_DATA, each at zoom 1
// centred on the diagram and at the zoom that fits the whole diagram.
//
// `bench_redraw --render-png=DIR` instead writes pictures of a sample project with every kind of device
// in both themes at zoom 0.15, 1 and 3, for looking at.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>

#include "common/base64.h"
#include "common/files.h"
#include "geometry/constants.h"
#include "geometry/coords.h"
#include "geometry/geometry.h"
#include "model/document.h"
#include "support/generate.h"
#include "support/reference.h"
#include "view/frame.h"
#include "view/minimap_widget.h"
#include "view/replay.h"
#include "view/replay_tiles.h"

namespace kolvera {
namespace {

constexpr int W = 1600, H = 900;

struct Bounds {
  double min_x = 0, max_x = 0, min_y = 0, max_y = 0;
};

// The content box the view commands fit and centre: device cards and notes.
Bounds content_box(const Document& doc, const Geometry& geo) {
  Bounds b{1e300, -1e300, 1e300, -1e300};
  for (const auto& c : geo.cards().boxes) {
    b.min_x = std::min(b.min_x, c.x), b.max_x = std::max(b.max_x, c.x + c.w);
    b.min_y = std::min(b.min_y, c.y), b.max_y = std::max(b.max_y, c.y + c.h);
  }
  for (const auto& t : doc.textboxes) {
    b.min_x = std::min(b.min_x, t.x.value()), b.max_x = std::max(b.max_x, t.x.value() + 120);
    b.min_y = std::min(b.min_y, t.y.value()), b.max_y = std::max(b.max_y, t.y.value() + 40);
  }
  return b;
}

ViewState centred(const Bounds& b, double zoom) {
  ViewState v;
  v.zoom = zoom;
  v.pan_x = W / 2.0 - (b.min_x + b.max_x) / 2 * zoom;
  v.pan_y = H / 2.0 - (b.min_y + b.max_y) / 2 * zoom;
  return v;
}

double fit_zoom(const Bounds& b) {
  const double bw = std::max(b.max_x - b.min_x, 1.0), bh = std::max(b.max_y - b.min_y, 1.0);
  return std::max(0.15, std::min(3.0, std::min((W - 120) / bw, (H - 120) / bh)));
}

struct Scene {
  std::unique_ptr<Document> doc;
  std::unique_ptr<Geometry> geo;
  EditorState st;
  ViewCaches caches;
  QImage image{W, H, QImage::Format_ARGB32_Premultiplied};
  QImage minimap{MM_W, MM_H, QImage::Format_ARGB32_Premultiplied};
  MinimapPainter minimap_painter;

  explicit Scene(Document d)
      : doc(std::make_unique<Document>(std::move(d))), geo(std::make_unique<Geometry>(*doc)) {}

  // One redraw as the window does it: the frame is built, then painted.
  // The frame on screen, kept until the next one as the canvas widget keeps it.
  std::unique_ptr<Frame> shown;

  std::size_t redraw(FrameOptions options = {}) {
    auto f = std::make_unique<Frame>(build_frame(*doc, *geo, st, caches, {W, H}, true, nullptr, options));
    replay(f->canvas, image, QRectF(0, 0, W, H));
    {
      QPainter p(&minimap);
      minimap_painter.paint(p, f->minimap);
    }
    shown = std::move(f);
    return shown->canvas.size();
  }

  // The same as the canvas widget does it after an edit: the items of what did not change are moved
  // over from the frame shown, and only the tiles that differ are painted again.
  ReplayTiles tiles;
  std::vector<DrawItem> spare;
  // Milliseconds spent building the frame, painting the canvas and painting the map, summed.
  struct Parts {
    double build = 0, replay = 0, map = 0;
  };
  std::size_t redraw_in_place(FrameOptions options = {}, Parts* parts = nullptr) {
    using clock = std::chrono::steady_clock;
    const auto ms = [](clock::time_point a, clock::time_point b) {
      return std::chrono::duration<double, std::milli>(b - a).count();
    };
    caches.spare_items = std::move(spare);
    const auto t0 = clock::now();
    auto f = std::make_unique<Frame>(build_frame(*doc, *geo, st, caches, {W, H}, true, shown.get(), options));
    const auto t1 = clock::now();
    replay_changes(f->canvas, image, tiles, {});
    const auto t2 = clock::now();
    {
      QPainter p(&minimap);
      minimap_painter.paint(p, f->minimap);
    }
    if (parts) {
      parts->build += ms(t0, t1);
      parts->replay += ms(t1, t2);
      parts->map += ms(t2, clock::now());
    }
    std::swap(shown, f);
    if (f && f->canvas.capacity() > 0) spare = f->canvas.take_storage();
    return shown->canvas.size();
  }
};

enum class Zoom { One, Fit };

void run(benchmark::State& state, Scene& s, Zoom zoom) {
  const Bounds b = content_box(*s.doc, *s.geo);
  s.st.view = centred(b, zoom == Zoom::One ? 1.0 : fit_zoom(b));
  std::size_t items = s.redraw();  // warm: routes, icons, texts of this view
  for (auto _ : state) {
    items = s.redraw();
    benchmark::DoNotOptimize(items);
  }
  state.counters["items"] = static_cast<double>(items);
  state.counters["zoom"] = s.st.view.zoom;
}

// A frame after a change of the model (a device moved): geometry and the overview are computed anew.
void run_after_change(benchmark::State& state, Scene& s, Zoom zoom) {
  const Bounds b = content_box(*s.doc, *s.geo);
  s.st.view = centred(b, zoom == Zoom::One ? 1.0 : fit_zoom(b));
  s.redraw();
  Node& n = s.doc->nodes.at_index(s.doc->nodes.size() / 2);
  for (auto _ : state) {
    n.x = Num(n.x.value() + 1);
    s.doc->touch();
    benchmark::DoNotOptimize(s.redraw());
  }
}

// The two halves of a redraw on their own: building the frame, and painting a built frame.
void run_half(benchmark::State& state, Scene& s, Zoom zoom, bool build) {
  const Bounds b = content_box(*s.doc, *s.geo);
  s.st.view = centred(b, zoom == Zoom::One ? 1.0 : fit_zoom(b));
  s.redraw();
  const Frame f = build_frame(*s.doc, *s.geo, s.st, s.caches, {W, H});
  for (auto _ : state) {
    if (build) {
      benchmark::DoNotOptimize(build_frame(*s.doc, *s.geo, s.st, s.caches, {W, H}).canvas.size());
    } else {
      replay(f.canvas, s.image, QRectF(0, 0, W, H));
    }
  }
}

Scene& generated(int devices);

void BM_BuildOnly(benchmark::State& state) {
  run_half(state, generated(static_cast<int>(state.range(0))), state.range(1) ? Zoom::Fit : Zoom::One, true);
}
BENCHMARK(BM_BuildOnly)
    ->ArgsProduct({{5000}, {0, 1}})
    ->ArgNames({"devices", "fit"})
    ->Unit(benchmark::kMillisecond);

void BM_PaintOnly(benchmark::State& state) {
  run_half(state, generated(static_cast<int>(state.range(0))), state.range(1) ? Zoom::Fit : Zoom::One, false);
}
BENCHMARK(BM_PaintOnly)
    ->ArgsProduct({{5000}, {0, 1}})
    ->ArgNames({"devices", "fit"})
    ->Unit(benchmark::kMillisecond);

Scene& generated(int devices) {
  static std::map<int, std::unique_ptr<Scene>> scenes;
  auto& s = scenes[devices];
  if (!s) s = std::make_unique<Scene>(bench::generate_project(devices, 42));
  return *s;
}

Scene* from_file(const std::string& name) {
  static std::map<std::string, std::unique_ptr<Scene>> scenes;
  auto& s = scenes[name];
  if (!s) {
    const std::filesystem::path path = std::filesystem::path(KOLVERA_BENCH_DATA) / name;
    auto text = read_file(path.string());
    if (!text) return nullptr;
    auto doc = load_data_text(*text);
    if (!doc) return nullptr;
    s = std::make_unique<Scene>(std::move(*doc));
  }
  return s.get();
}

void BM_Generated(benchmark::State& state) {
  run(state, generated(static_cast<int>(state.range(0))), state.range(1) ? Zoom::Fit : Zoom::One);
}
BENCHMARK(BM_Generated)
    ->ArgsProduct({{200, 1000, 5000}, {0, 1}})
    ->ArgNames({"devices", "fit"})
    ->Unit(benchmark::kMillisecond);

void BM_GeneratedAfterChange(benchmark::State& state) {
  run_after_change(state, generated(static_cast<int>(state.range(0))),
                   state.range(1) ? Zoom::Fit : Zoom::One);
}
BENCHMARK(BM_GeneratedAfterChange)
    ->ArgsProduct({{5000}, {0, 1}})
    ->ArgNames({"devices", "fit"})
    ->Unit(benchmark::kMillisecond);

void BM_File(benchmark::State& state, const char* name, Zoom zoom) {
  Scene* s = from_file(name);
  if (!s) {
    state.SkipWithError("reference project not found");
    return;
  }
  run(state, *s, zoom);
}
BENCHMARK_CAPTURE(BM_File, project_200_zoom1, "project_200.json", Zoom::One)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_File, project_200_fit, "project_200.json", Zoom::Fit)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_File, project_1000_zoom1, "project_1000.json", Zoom::One)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_File, project_1000_fit, "project_1000.json", Zoom::Fit)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_File, project_5000_zoom1, "project_5000.json", Zoom::One)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_File, project_5000_fit, "project_5000.json", Zoom::Fit)->Unit(benchmark::kMillisecond);

// Painting alone the fitted frame of the 5,000-device file: what a search keystroke's frame costs to paint.
void BM_FilePaintOnly(benchmark::State& state) {
  Scene* s = from_file("project_5000.json");
  if (!s) {
    state.SkipWithError("reference project not found");
    return;
  }
  run_half(state, *s, Zoom::Fit, false);
}
BENCHMARK(BM_FilePaintOnly)->Unit(benchmark::kMillisecond);

// One drag step at zoom 1 centred on the diagram: `group` devices around the middle one move by one grid
// step, each touched alone as the mouse handler does, then the frame is built and painted; the overview
// map follows after the drag, as in the window. Steps alternate direction, so the project stays as it was.
void run_drag(benchmark::State& state, Scene& s, std::size_t group) {
  const Bounds b = content_box(*s.doc, *s.geo);
  s.st.view = centred(b, 1.0);
  s.redraw();
  std::vector<std::size_t> members;
  for (std::size_t i = 0; i < group && i < s.doc->nodes.size(); ++i)
    members.push_back((s.doc->nodes.size() / 2 + i * 7) % s.doc->nodes.size());
  double d = GRID;
  const FrameOptions during_gesture{.minimap = {.may_lag = true}};
  for (auto _ : state) {
    for (std::size_t i : members) {
      Node& n = s.doc->nodes.at_index(i);
      n.x = snap(n.x.value() + d);
      s.doc->touch_node(n.id);
    }
    d = -d;
    benchmark::DoNotOptimize(s.redraw(during_gesture));
  }
  state.counters["devices"] = static_cast<double>(members.size());
}

void BM_DragStep(benchmark::State& state) {
  run_drag(state, generated(5000), static_cast<std::size_t>(state.range(0)));
}
BENCHMARK(BM_DragStep)->Arg(1)->Arg(100)->ArgName("group")->Unit(benchmark::kMillisecond);

void BM_DragStepFile(benchmark::State& state) {
  Scene* s = from_file("project_5000.json");
  if (!s) {
    state.SkipWithError("reference project not found");
    return;
  }
  run_drag(state, *s, static_cast<std::size_t>(state.range(0)));
}
BENCHMARK(BM_DragStepFile)->Arg(1)->Arg(100)->ArgName("group")->Unit(benchmark::kMillisecond);

// The same on the ten-times-larger project of the reference kind.
void BM_DragStepLarge(benchmark::State& state) {
  const auto path = bench::reference_path("project_50000.json");
  Scene* s = path ? from_file(*path) : nullptr;
  if (!s) {
    state.SkipWithError("the 50,000-device project cannot be made");
    return;
  }
  run_drag(state, *s, static_cast<std::size_t>(state.range(0)));
}
BENCHMARK(BM_DragStepLarge)->Arg(1)->Arg(100)->ArgName("group")->Unit(benchmark::kMillisecond);

// One device moved at zoom 1 on the projects of the reference kind, with the frame after the edit as
// the window draws it once the input pauses: the unchanged items are moved over from the frame shown,
// the tiles that differ are painted, and the overview map catches up with the model. `build_ms`,
// `replay_ms` and `map_ms` are the parts of a step spent building the frame, painting it and painting
// the map. The 500,000-device project (a 560 MB file, made once
// under the temp dir) runs only when asked for: KOLVERA_BENCH_HUGE=1 bench_redraw
// --benchmark_filter=MovedDevice.
Scene* reference_scene(int devices) {
  static std::map<int, std::unique_ptr<Scene>> scenes;
  auto& s = scenes[devices];
  if (!s) {
    auto doc = bench::load_reference(("project_" + std::to_string(devices) + ".json").c_str());
    if (!doc) return nullptr;
    s = std::make_unique<Scene>(std::move(*doc));
  }
  return s.get();
}

void BM_MovedDevice(benchmark::State& state) {
  Scene* s = reference_scene(static_cast<int>(state.range(0)));
  if (!s) {
    state.SkipWithError("reference project not found");
    return;
  }
  // In the middle of the project, or in its third row, where as many long cables cross the view at
  // every size.
  const std::size_t at = state.range(1) == 0 ? s->doc->nodes.size() / 2 : 2 * 40 + 20;
  Node& n = s->doc->nodes.at_index(at);
  const CardBox box = s->geo->card(n);
  s->st.view = centred(Bounds{box.x, box.x + box.w, box.y, box.y + box.h}, 1.0);
  s->redraw_in_place();
  double d = GRID;
  // The first edit makes what later ones keep (which cables end at which card): a move there and back.
  for (int k = 0; k < 2; ++k, d = -d) {
    n.x = snap(n.x.value() + d);
    s->doc->touch_node(n.id);
    s->redraw_in_place();
  }
  std::size_t items = 0;
  Scene::Parts parts;
  const std::uint64_t epoch0 = s->geo->route_epoch();
  for (auto _ : state) {
    n.x = snap(n.x.value() + d);
    s->doc->touch_node(n.id);
    d = -d;
    items = s->redraw_in_place({}, &parts);
  }
  state.counters["items"] = static_cast<double>(items);
  state.counters["rerouted"] =
      static_cast<double>(s->geo->route_epoch() - epoch0) /
      static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  const double steps = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["build_ms"] = parts.build / steps;
  state.counters["replay_ms"] = parts.replay / steps;
  state.counters["map_ms"] = parts.map / steps;
}
void moved_device_projects(benchmark::internal::Benchmark* b) {
  for (int row : {0, 1}) {
    b->Args({5000, row})->Args({50000, row});
    if (!qEnvironmentVariableIsEmpty("KOLVERA_BENCH_HUGE")) b->Args({500000, row});
  }
  b->ArgNames({"devices", "third_row"})->Unit(benchmark::kMillisecond)->Iterations(20);
}
BENCHMARK(BM_MovedDevice)->Apply(moved_device_projects);

// ---------------------------------------------------------------- pictures for looking at

std::string png_b64(int w, int h, QColor a, QColor b) {
  QImage img(w, h, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(a);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(2, 2, w - 4, h - 4), 6, 6);
    p.setBrush(b);
    p.drawEllipse(QRectF(w * 0.25, h * 0.25, w * 0.5, h * 0.5));
  }
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "PNG");
  return base64_encode(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

Document sample_project() {
  Document d;
  const std::string icon = png_b64(48, 48, QColor("#2563eb"), QColor("#facc15"));
  auto& z = d.add_zone(Num(-40), Num(-60));
  z.w = Num(1180), z.h = Num(760), z.label = "Erdgeschoss";
  auto& z2 = d.add_zone(Num(1200), Num(-60));
  z2.label = "Lager", z2.color = "#f59e0b", z2.bg_color = "#2a2010";

  auto& a = d.add_node(Num(0), Num(0), "Core-Switch");
  a.haus = "Haus A", a.raum = "Serverraum 0.12", a.ip = "10.0.0.1", a.icon_b64 = icon, a.kategorie = "Switch";
  auto& b = d.add_node(Num(400), Num(0), "Router ohne Icon");
  b.haus = "Haus A", b.ip = "10.0.0.254", b.status = "inaktiv", b.kategorie = "Router";
  auto& c = d.add_node(Num(800), Num(0), "Firewall mit Notizen");
  c.info = "Zeile eins\nZeile zwei\nZeile drei\nZeile vier fehlt";
  c.status = "geplant";
  auto& e = d.add_node(Num(0), Num(260), "Patchfeld Keller");
  e.raum = "Keller", e.kategorie = "Patchpanel", e.status = "";
  e.patch_entries = {
      PatchEntry{"1", "1", "ankommend", "Dose 1.01", {}},
      PatchEntry{"1", "2", "abgehend", "Dose 1.02", {}},
      PatchEntry{"", "3", "", "", {}},
      PatchEntry{"2", "4", "Ankommend", "Ziel mit einem sehr langen Namen, der umbricht", {}},
  };
  e.patch_bridges = {PatchBridge{"Brücke", 0, 1, {}}, PatchBridge{"X", 2, 3, {}}};
  auto& f =
      d.add_node(Num(400), Num(300),
                 "Ein Gerät mit einem wirklich sehr langen Namen, der über mehrere Zeilen umbrechen muss");
  f.haus = "Haus B", f.raum = "Büro 2.17", f.ip = "192.168.100.200", f.bg_color = "#3b1d4a",
  f.border_color = "#e94560";
  auto& g = d.add_node(Num(800), Num(300), "Kamera Hof");
  g.icon_b64 = icon, g.ip = "10.0.5.7", g.info = "Nachtsicht", g.kategorie = "Kamera", g.status = "unbekannt";
  auto& h = d.add_node(Num(1280), Num(40), "Server gesperrt");
  h.kategorie = "Server", h.ip = "10.0.9.9";
  auto& i = d.add_node(Num(1280), Num(300), "Kaputtes Icon");
  i.icon_b64 = "kein Bild";

  // Records are looked up again by id: adding a record may move the others.
  (void)a, (void)b, (void)c, (void)e, (void)f, (void)g, (void)h, (void)i;
  auto& c1 = d.add_connection(1, 2);
  c1.kabel_bezeichnung = "K-001", c1.meter = "12.5", c1.stecker_a = "RJ45", c1.stecker_b = "RJ45";
  auto& c2 = d.add_connection(2, 3);
  c2.cable_type = "LWL Singlemode", c2.stecker_a = "LC", c2.comment = "Reserve im Schacht";
  auto& c3 = d.add_connection(1, 4);
  c3.cable_type = "LWL Multimode", c3.meter = "3";
  auto& c4 = d.add_connection(4, 6);
  c4.waypoints = {Point{Num(300), Num(560)}, Point{Num(700), Num(560)}};
  c4.kabel_bezeichnung = "Hof";
  auto& c5 = d.add_connection(3, 7);
  c5.cable_type = "Glasfaser?";
  d.add_connection(5, 6);

  auto& tb = d.add_textbox(Num(40), Num(600), "Freie Notiz\nmit zwei Zeilen");
  tb.bg_color = "#1f2937";
  d.add_textbox(Num(1300), Num(560), "");
  auto& img = d.add_canvas_image(Num(560), Num(560), png_b64(120, 80, QColor("#52b788"), QColor("#111827")));
  img.width = Num(160), img.height = Num(100), img.border_color = "#facc15";
  d.touch();
  return d;
}

int render_pngs(const std::string& dir) {
  std::filesystem::create_directories(dir);
  Scene s(sample_project());
  s.st.locked_nodes.insert(7);
  s.st.selected_node = 1;
  s.st.selected_conn = 4;
  s.st.selected_cimg = 1;
  s.st.multi_selected = {5};
  for (bool dark : {true, false}) {
    s.st.theme = dark ? DARK_THEME : LIGHT_THEME;
    for (double zoom : {0.15, 1.0, 3.0}) {
      const Bounds b = content_box(*s.doc, *s.geo);
      s.st.view = centred(b, zoom);
      if (zoom == 3.0) {
        // Centred on the patch panel.
        const auto card = *s.geo->card(4);
        s.st.view.pan_x = W / 2.0 - (card.x + card.w / 2.0) * zoom;
        s.st.view.pan_y = H / 2.0 - (card.y + card.h / 2.0) * zoom;
      }
      s.redraw();
      QImage out = s.image.copy();
      {
        QPainter p(&out);
        p.translate(W - (MINIMAP_W + 8), H - (MINIMAP_H + 8));
        p.drawImage(0, 0, s.minimap);
      }
      const std::string name =
          dir + "/sample_" + (dark ? "dark" : "light") + "_" + std::to_string(zoom).substr(0, 4) + ".png";
      out.save(QString::fromStdString(name));
      std::printf("%s\n", name.c_str());
      if (zoom == 1.0) {
        const std::string crop = dir + "/sample_" + (dark ? "dark" : "light") + "_1.00_crop.png";
        out.copy(0, 100, 800, 480).save(QString::fromStdString(crop));
        std::printf("%s\n", crop.c_str());
      }
    }
  }
  // Curved cables and a search.
  s.st.theme = DARK_THEME;
  s.st.curved_routing = true;
  s.st.filter_text = "  haus a ";
  s.st.view = centred(content_box(*s.doc, *s.geo), 1.0);
  s.redraw();
  s.image.save(QString::fromStdString(dir + "/sample_curved_search.png"));
  std::printf("%s/sample_curved_search.png\n", dir.c_str());
  // A generated project, as the benchmark paints it.
  Scene g(bench::generate_project(1000, 42));
  const Bounds gb = content_box(*g.doc, *g.geo);
  for (bool fit : {false, true}) {
    g.st.view = centred(gb, fit ? fit_zoom(gb) : 1.0);
    g.redraw();
    const std::string name = dir + "/generated_1000_" + (fit ? "fit" : "zoom1") + ".png";
    g.image.save(QString::fromStdString(name));
    std::printf("%s\n", name.c_str());
  }
  return 0;
}

}  // namespace
}  // namespace kolvera

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--render-png=", 13) == 0) return kolvera::render_pngs(argv[i] + 13);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

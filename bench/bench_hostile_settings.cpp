// Hostile settings files: a configuration with very many extra categories must load in linear time, and the
// template picker and manager must open at once with very many templates or a name of megabytes.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <QPixmap>
#include <QTemporaryDir>

#include "common/files.h"
#include "library/templates.h"
#include "library/ui/template_manager.h"
#include "library/ui/template_picker.h"
#include "model/records.h"
#include "model/settings.h"
#include "support/main.h"

namespace kolvera {
namespace {

// Builds a JSON array of numbered templates. A nonzero long_name_bytes replaces the name of entry
// 0, so callers that pass it also ask for at least one template.
Json many_templates(int count, std::size_t long_name_bytes = 0) {
  Json list = Json::array();
  for (int i = 0; i < count; ++i)
    list.push_back(Json{{"name", "Vorlage " + std::to_string(i)}, {"info", "Info " + std::to_string(i)}});
  if (long_name_bytes > 0) list[0]["name"] = std::string(long_name_bytes, 'N');
  return list;
}

// From the constructor to the first painted screen.
void BM_TemplatePickerOpen(benchmark::State& state) {
  const Json list = many_templates(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    TemplatePicker p(nullptr, list);
    p.show();
    // grab() renders the widget at once, without waiting for the event loop. The picker is
    // destroyed at the end of each pass, so its teardown is timed too.
    benchmark::DoNotOptimize(p.grab());
  }
}
// Ten times the templates: if opening does not depend on the length of the list, the two times
// stay close.
BENCHMARK(BM_TemplatePickerOpen)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_TemplatePickerHugeName(benchmark::State& state) {
  // The argument is in MiB: 50 << 20 is 52,428,800 bytes. The cast comes before the shift so that
  // the shift is done in size_t.
  const Json list = many_templates(1, static_cast<std::size_t>(state.range(0)) << 20);
  for (auto _ : state) {
    TemplatePicker p(nullptr, list);
    p.show();
    benchmark::DoNotOptimize(p.grab());
  }
}
BENCHMARK(BM_TemplatePickerHugeName)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TemplateManagerOpen(benchmark::State& state) {
  QTemporaryDir dir;
  TemplateStore store(dir.path().toStdString());
  // Both burdens at once: the full count of templates, and a first name of 50 MiB.
  store.list() = many_templates(static_cast<int>(state.range(0)), 50 << 20);
  for (auto _ : state) {
    TemplateManager m(nullptr, store, {});
    m.show();
    benchmark::DoNotOptimize(m.grab());
  }
}
BENCHMARK(BM_TemplateManagerOpen)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ConfigManyCategories(benchmark::State& state) {
  QTemporaryDir dir;
  std::string text = "{\"extra_kategorien\": [";
  // The separator goes before every entry but the first, so two categories give ["K0", "K1"].
  for (int i = 0; i < state.range(0); ++i) text += (i ? ", \"K" : "\"K") + std::to_string(i) + "\"";
  text += "]}";
  // After an error set here the loop below runs no iterations.
  if (!write_file_atomic(dir.path().toStdString() + "/" + std::string(CONFIG_FILE_NAME), text))
    state.SkipWithError("cannot write the configuration");
  for (auto _ : state) {
    // Each pass starts again from the built-in categories, whatever the previous load did to its
    // list.
    std::vector<std::string> kategorien(std::begin(Node::BUILTIN_KATEGORIEN),
                                        std::end(Node::BUILTIN_KATEGORIEN));
    Settings s(dir.path().toStdString(), kategorien);
    benchmark::DoNotOptimize(s.load());
  }
}
BENCHMARK(BM_ConfigManyCategories)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace kolvera

int main(int argc, char** argv) {
  return kolvera::bench::run_benchmarks(argc, argv);
}

// A project saved by the window, opened again and saved untouched, keeps its content: everything the window
// does after a load (fit and centre the view, file device icons, rebuild the panels) must leave it alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/app.h"
#include "app/window_timers.h"
#include "common/files.h"
#include "support/scripted_ports.h"

using namespace kolvera;

namespace {

// Hands out the next scripted path for each file dialog.
struct PathQueue : FileChooser {
  std::vector<std::string> paths;
  std::optional<std::string> next() {
    if (paths.empty()) return std::nullopt;
    std::string p = paths.front();
    paths.erase(paths.begin());
    return p;
  }
  std::optional<std::string> open_file(const OpenFileRequest&) override { return next(); }
  std::optional<std::string> save_file(const SaveFileRequest&) override { return next(); }
};

std::string bytes(const std::string& path) {
  auto r = read_file(path);
  return r ? *r : "<" + r.error() + ">";
}

// The id counters rise with every record a load reads, so they are the one part a reopened file may change.
std::string without_counters(const std::string& text) {
  static const std::regex counter(R"(\r\n  "(node|conn|tb|cimg|zone)_id": \d+,?)");
  return std::regex_replace(text, counter, "");
}

// Waits until the view fit and centring that an open defers have run: a timer set after theirs with the
// longer delay fires after both.
void settle(App& app) {
  bool ran = false;
  QTimer::singleShot(std::max(window_timers::CENTER_AFTER_OPEN_MS, window_timers::FIT_AFTER_LOAD_MS), &app,
                     [&] { ran = true; });
  EXPECT_TRUE(QTest::qWaitFor([&] { return ran; }, 100 * window_timers::FIT_AFTER_LOAD_MS));
}

}  // namespace

TEST(WindowRoundTrip, UntouchedProjectSavesToTheSameBytes) {
  QTemporaryDir tmp;
  const std::string first = tmp.filePath("Anlage Süd.kvx").toStdString();
  const std::string second = tmp.filePath("copy.kvx").toStdString();
  kolvera::testing::ScriptedBoxes boxes;
  boxes.yes_no_cancel_default = Answer::no;
  PathQueue files;
  {
    App app(App::Ports{&files, &boxes, nullptr});
    Document& d = app.doc();
    d.project.kunde = "Müller & Söhne";
    const std::int64_t a = d.add_node(Num(40), Num(40), "Switch 1").id;
    d.nodes.find(a)->ip = "10.0.0.1";
    const std::int64_t b = d.add_node(Num(400.5), Num(-120), "Kamera Tür").id;
    d.add_connection(a, b).meter = "12,5";
    d.add_textbox(Num(10), Num(300), "Notiz\nzweite Zeile");
    d.add_zone(Num(-50), Num(-50));
    app.session().mark_modified();
    files.paths = {first};
    app.run("save_as");
  }
  const std::string saved = bytes(first);
  ASSERT_EQ(saved.rfind("{", 0), 0u) << saved;

  App app(App::Ports{&files, &boxes, nullptr});
  app.show();
  files.paths = {first};
  app.run("open");
  settle(app);
  ASSERT_EQ(app.doc().nodes.size(), 2u);
  EXPECT_FALSE(app.session().modified()) << "the window changed the project while opening it";
  app.run("save");
  EXPECT_EQ(without_counters(bytes(first)), without_counters(saved));
  files.paths = {second};
  app.run("save_as");
  EXPECT_EQ(bytes(second), bytes(first));
  EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().line();
}

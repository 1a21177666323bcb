/*
 * Covers the device templates: loading and saving the JSON file through TemplateStore, converting
 * between templates and devices, and building the short texts shown for them. The store tests
 * write vorlagen.json by hand, load it, change the list in memory and compare the bytes on disk. A
 * store has to be loaded before its list is used, and memory and disk may differ after a failed
 * save. The remaining tests need no file and work on JSON values directly.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/files.h"
#include "library/templates.h"
#include "model/record_io.h"

using namespace kolvera;

namespace {

// Each name is followed by a semicolon, so an empty list gives an empty text and two templates
// give "A;B;".
std::string names(const Json& list) {
  std::string s;
  for (const Json& t : list) s += template_name(t) + ";";
  return s;
}

struct StoreFixture : ::testing::Test {
  QTemporaryDir dir;
  // A subfolder that nobody has created yet: until write() runs, loading meets a missing folder as
  // well as a missing file.
  std::string folder() const { return dir.path().toStdString() + "/Kolvera"; }
  void write(std::string_view bytes) {
    QDir().mkpath(QString::fromStdString(folder()));
    ASSERT_TRUE(write_file_atomic(folder() + "/vorlagen.json", bytes).ok());
  }
};

const std::string kBuiltinNames =
    "Switch 24-Port;Switch 48-Port;Firewall;Access Point;IP-Kamera;Patchpanel 24-Port;Server;Zentrale / NVR;"
    "Router;";

}  // namespace

TEST_F(StoreFixture, LoadingFallsBackToTheBuiltInSet) {
  // One bad entry rejects the whole file: a list with "A" and a nameless entry gives the built-in
  // set, not "A;". A valid empty list is respected, unknown members do no harm, and null passes
  // for a text member where a list does not.
  struct Case {
    const char* what;
    std::optional<std::string> file;  // none: no file at all
    std::string want_names;
  } cases[] = {
      {"no file", std::nullopt, kBuiltinNames},
      {"an empty list stays empty", "[]", ""},
      {"byte-order mark", "\xEF\xBB\xBF[{\"name\": \"A\"}]", kBuiltinNames},
      {"not JSON", "[{\"name\": \"A\"", kBuiltinNames},
      {"not UTF-8", "[{\"name\": \"\xFF\"}]", kBuiltinNames},
      {"an object, not a list", R"({"name": "A"})", kBuiltinNames},
      {"an entry without name", R"([{"name": "A"}, {"info": "x"}])", kBuiltinNames},
      {"a name that is no text", R"([{"name": 5}])", kBuiltinNames},
      {"rows that are no list", R"([{"name": "A", "patch_entries": {"port": "1"}}])", kBuiltinNames},
      {"a row that is no object", R"([{"name": "A", "patch_entries": ["1"]}])", kBuiltinNames},
      {"a text member that is a list", R"([{"name": "A", "info": []}])", kBuiltinNames},
      {"a good file with unknown members",
       R"([{"name": "A", "hersteller": "X"}, {"name": "B", "info": null}])", "A;B;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The folder is shared by all cases, so the file of the case before has to go, or "no file"
    // would depend on its position in the table.
    QFile::remove(QString::fromStdString(folder() + "/vorlagen.json"));
    if (c.file) write(*c.file);
    TemplateStore store(folder());
    store.load();
    EXPECT_EQ(names(store.list()), c.want_names);
    // Loading never writes: a damaged file stays as it was until a change is saved.
    auto now = read_file(store.path());
    // The file exists afterwards exactly when the case wrote one, so falling back to the built-in
    // set does not create it.
    EXPECT_EQ(now.ok(), c.file.has_value());
    if (c.file && now.ok()) {
      EXPECT_EQ(*now, *c.file);
    }
  }
}

TEST_F(StoreFixture, SavedBytesAndWriteBack) {
  write(R"([{"hersteller": "X", "name": "Gerät A", "info": "Zentrale / NVR"}])");
  TemplateStore store(folder());
  store.load();
  // Members already present keep their place and "hersteller", which TemplateFields does not know,
  // survives. The missing ones are appended in a fixed order, which is why "info" stands before
  // "kategorie" in the expected bytes.
  write_back(store.at(0), TemplateFields{"Gerät A", "Switch", "aktiv", "Zentrale / NVR", {}, "", "#e63946"});
  ASSERT_TRUE(store.save().ok());
  auto bytes = read_file(store.path());
  ASSERT_TRUE(bytes.ok());
  EXPECT_EQ(
      *bytes,
      "[\r\n  {\r\n    \"hersteller\": \"X\",\r\n    \"name\": \"Gerät A\",\r\n    \"info\": \"Zentrale / "
      "NVR\","
      "\r\n    \"kategorie\": \"Switch\",\r\n    \"status\": \"aktiv\",\r\n    \"patch_entries\": [],\r\n"
      "    \"icon_b64\": \"\",\r\n    \"border_color\": \"#e63946\"\r\n  }\r\n]");
  // An empty list is written as a bare "[]", without line breaks.
  store.list() = Json::array();
  ASSERT_TRUE(store.save().ok());
  EXPECT_EQ(*read_file(store.path()), "[]");
}

TEST_F(StoreFixture, AFailedWriteIsReportedAndTheChangeStaysInMemory) {
  write(R"([{"name": "A"}, {"name": "B"}])");
  TemplateStore store(folder());
  store.load();
  // The file's place is taken by a folder: the write cannot happen.
  QFile::remove(QString::fromStdString(store.path()));
  // Done after load(), so the store holds its two templates and only the saving can fail.
  QDir().mkpath(QString::fromStdString(store.path()));
  Status saved;
  // move() returns the new position and reports the save through its last argument, so the caller
  // can follow the entry even when the write failed.
  EXPECT_EQ(store.move(0, 1, saved), 1u);
  EXPECT_FALSE(saved.ok());
  EXPECT_EQ(names(store.list()), "B;A;");  // the change stays in memory
  EXPECT_FALSE(store.remove(0).ok());
  EXPECT_EQ(names(store.list()), "A;");
}

TEST(Templates, TemplateDevicesAndTemplatesFromDevices) {
  const Json builtin = default_vorlagen();
  const TemplateDevice d = template_device(builtin[5]);
  EXPECT_EQ(d.name, "Patchpanel 24-Port");
  EXPECT_EQ(d.status, "aktiv");
  EXPECT_TRUE(d.icon_b64.empty() && d.border_color.empty() && d.haus.empty());
  ASSERT_EQ(d.patch_entries.size(), 3u);
  EXPECT_EQ(d.patch_entries[2].port, "3");
  EXPECT_TRUE(template_device(Json{{"name", "X"}}).patch_entries.empty());

  auto node = testing_io::read_record<Node>(
      R"({"id": 3, "x": 0, "y": 0, "name": "AP 1", "haus": "H", "ip": "10.0.0.1", "bg_color": "#ffffff",
          "kategorie": "Access Point", "info": "Decke", "border_color": "#52b788",
          "patch_entries": [{"port": "1", "farbe": "rot"}], "patch_bridges": [{"idx_a": 0, "idx_b": 0}]})");
  ASSERT_TRUE(node.ok()) << node.error();
  // Only what describes the kind of device is carried over: id, position, haus, ip, bg_color and
  // the bridges are dropped. The record names no status, so "aktiv" is filled in, and the patch
  // entry keeps its "farbe".
  const Json t = template_from_node(*node);
  EXPECT_EQ(
      write_json(t, JsonWriter::Style::Compact),
      R"({"name": "AP 1", "kategorie": "Access Point", "status": "aktiv", "info": "Decke", )"
      R"("patch_entries": [{"port": "1", "farbe": "rot"}], "icon_b64": "", "border_color": "#52b788"})");
}

TEST(Templates, DetailTexts) {
  // Seven rows, of which five are shown and the remaining 7 - 5 = 2 are counted in the last line.
  // Only "ankommend" gives AN here; "abgehend" and a missing direction both give AB, and missing
  // texts leave gaps.
  Json t = Json::parse(R"({"name": "N", "patch_entries": [
      {"patchfeld": "1", "port": "2", "richtung": "ankommend", "ziel": "Z"}, {"richtung": "abgehend"},
      {}, {"port": "4"}, {"port": "5"}, {"port": "6"}, {"port": "7"}]})");
  EXPECT_EQ(template_kat_line(t), "Kategorie: –  |  Status: aktiv");
  EXPECT_EQ(
      template_patch_lines(t),
      "  AN  PF1 / 2 → Z\n  AB  PF /  → \n  AB  PF /  → \n  AB  PF / 4 → \n  AB  PF / 5 → \n  … +2 weitere");
  // The higher index goes first, because erasing row 5 would move row 6 down.
  t["patch_entries"].erase(6);
  t["patch_entries"].erase(5);
  EXPECT_EQ(template_patch_lines(t).find("weitere"), std::string::npos);  // exactly five: no extra line
  // The info text is preferred, an empty one gives way to the category, and a long one is cut to
  // 28 characters.
  EXPECT_EQ(template_picker_detail(Json{{"name", "R"}, {"info", ""}, {"kategorie", "Router"}}), "Router");
  EXPECT_EQ(template_picker_detail(Json{{"name", "L"}, {"info", std::string(40, 'x')}}),
            std::string(28, 'x'));
}

// The project document: exact bytes of both text forms, loading (counters, repeated ids, refusals with
// the record named), and lossless round trips of our own fixture and the reference projects.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

#include <QDir>
#include <QTemporaryDir>

#include "common/files.h"
#include "common/json.h"
#include "model/document.h"
#include "support/disk_full.h"
#include "support/generate.h"

namespace kolvera {
namespace {

using Style = JsonWriter::Style;

std::string fixture_path(std::string_view name) {
  return std::string(KOLVERA_TEST_DATA) + "/model/" + std::string(name);
}

std::string lf_to_crlf(std::string_view s) {
  std::string out;
  out.reserve(s.size() + s.size() / 16);
  for (char c : s) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string crlf_to_lf(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if (c != '\r') out += c;
  return out;
}

// A loaded document's counters stand at the stored value plus the records read, so a document text is
// compared in two parts: everything up to the counters byte for byte, and the counters by value.
std::string with_counters(std::string_view text, const IdCounters& c, Style style) {
  const std::string_view cut = style == Style::Indented ? ",\r\n  \"node_id\": " : ", \"node_id\": ";
  const auto pos = text.rfind(cut);
  if (pos == std::string_view::npos) return "no counters in: " + std::string(text.substr(0, 200));
  const std::string sep = style == Style::Indented ? ",\r\n  " : ", ";
  std::string out(text.substr(0, pos));
  out += sep + "\"node_id\": " + std::to_string(c.node) + sep + "\"conn_id\": " + std::to_string(c.conn) +
         sep + "\"tb_id\": " + std::to_string(c.tb) + sep + "\"cimg_id\": " + std::to_string(c.cimg) + sep +
         "\"zone_id\": " + std::to_string(c.zone) + (style == Style::Indented ? "\r\n}" : "}");
  return out;
}

TEST(DocumentText, EmptyDocumentIndented) {
  const std::string expected =
      "{\r\n  \"project\": {\r\n    \"firma\": \"\",\r\n    \"ersteller\": \"\",\r\n    \"kunde\": \"\",\r\n"
      "    \"ansprechp\": \"\",\r\n    \"adresse\": \"\",\r\n    \"telefon\": \"\",\r\n    \"email\": "
      "\"\",\r\n"
      "    \"info\": \"\",\r\n    \"revision\": \"A\"\r\n  },\r\n  \"nodes\": [],\r\n  \"connections\": "
      "[],\r\n"
      "  \"textboxes\": [],\r\n  \"canvas_images\": [],\r\n  \"zones\": [],\r\n  \"changelog\": [],\r\n"
      "  \"node_id\": 0,\r\n  \"conn_id\": 0,\r\n  \"tb_id\": 0,\r\n  \"cimg_id\": 0,\r\n  \"zone_id\": "
      "0\r\n}";
  EXPECT_EQ(project_data(Document{}, Style::Indented), expected);
}

TEST(DocumentText, TinyDocumentCompact) {
  Document d;
  d.project.kunde = "Kunde Ü";
  d.add_node(40, 60.5);
  d.add_zone(0, 0);
  d.changelog.push_back(Json{{"ts", "2024-01-01 00:00:00"}, {"msg", "Gerät „1“ neu"}});
  EXPECT_EQ(
      project_data(d, Style::Compact),
      R"({"project": {"firma": "", "ersteller": "", "kunde": "Kunde Ü", "ansprechp": "", "adresse": "", )"
      R"("telefon": "", "email": "", "info": "", "revision": "A"}, "nodes": [{"id": 1, "x": 40, "y": 60.5, )"
      R"("name": "Gerät 1", "haus": "", "raum": "", "ip": "", "info": "", "patch_entries": [], )"
      R"("patch_bridges": [], "icon_b64": "", "border_color": "", "bg_color": "", "kategorie": "", )"
      R"("status": "aktiv"}], "connections": [], "textboxes": [], "canvas_images": [], "zones": [{"id": 1, )"
      R"("x": 0, "y": 0, "w": 240, "h": 180, "label": "Zone", "color": "#4fa3f7"}], "changelog": [{"ts": )"
      R"("2024-01-01 00:00:00", "msg": "Gerät „1“ neu"}], "node_id": 1, "conn_id": 0, "tb_id": 0, )"
      R"("cimg_id": 0, "zone_id": 1})");
}

TEST(DocumentLoad, EmptyObjectIsAnEmptyProject) {
  auto d = load_data_text("{}");
  ASSERT_TRUE(d) << d.error();
  Project empty;
  empty.revision = "";  // a missing customer record empties the revision too
  EXPECT_EQ(d->project, empty);
  EXPECT_TRUE(d->nodes.empty() && d->connections.empty() && d->textboxes.empty() &&
              d->canvas_images.empty() && d->zones.empty());
  EXPECT_EQ(d->changelog, Json::array());
  EXPECT_EQ(d->counters, IdCounters{});
}

TEST(DocumentLoad, CountersAfterLoading) {
  struct Case {
    const char* doc;
    IdCounters expected;
  } cases[] = {
      // The stored value plus one per record read.
      {R"({"node_id": 7, "nodes": [{"id": 1, "x": 0, "y": 0, "name": "a"}, {"id": 2, "x": 0, "y": 0, "name": "b"},
          {"id": 3, "x": 0, "y": 0, "name": "c"}]})",
       {10, 0, 0, 0, 0}},
      // No counters stored, ids from 1 without gaps: each counter ends at its number of records.
      {R"({"nodes": [{"id": 1, "x": 0, "y": 0, "name": "a"}, {"id": 2, "x": 0, "y": 0, "name": "b"}],
          "connections": [{"id": 1, "src_id": 1, "dst_id": 2}], "textboxes": [{"id": 1, "x": 0, "y": 0}],
          "canvas_images": [{"id": 1, "x": 0, "y": 0, "data_b64": ""}], "zones": [{"id": 1, "x": 0, "y": 0}]})",
       {2, 1, 1, 1, 1}},
      // A counter below a stored id is raised to that id, so new records never take an id in use.
      {R"({"node_id": 2, "conn_id": 0, "tb_id": 1, "cimg_id": 3, "zone_id": 9,
          "nodes": [{"id": 10, "x": 0, "y": 0, "name": "a"}, {"id": 3, "x": 0, "y": 0, "name": "b"}],
          "connections": [{"id": 50, "src_id": 10, "dst_id": 3}], "textboxes": [{"id": 8, "x": 0, "y": 0}],
          "canvas_images": [{"id": 2, "x": 0, "y": 0, "data_b64": ""}], "zones": [{"id": 4, "x": 0, "y": 0}]})",
       {10, 50, 8, 4, 10}},
      // Counters of each kind are independent; null counts as missing.
      {R"({"node_id": null, "tb_id": 5, "zone_id": 2.0})", {0, 0, 5, 0, 2}},
  };
  for (const auto& c : cases) {
    auto d = load_data_text(c.doc);
    ASSERT_TRUE(d) << c.doc << ": " << d.error();
    EXPECT_EQ(d->counters, c.expected) << c.doc;
  }

  auto d = load_data_text(cases[0].doc);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->add_node(0, 0).id, 11);
  auto raised = load_data_text(cases[2].doc);
  ASSERT_TRUE(raised);
  EXPECT_EQ(raised->add_node(0, 0).id, 11);
  EXPECT_EQ(raised->add_connection(10, 3).id, 51);
}

TEST(DocumentLoad, RepeatedIdKeepsTheLaterRecordInTheEarlierPlace) {
  auto d = load_data_text(
      R"({"nodes": [{"id": 1, "x": 0, "y": 0, "name": "A"}, {"id": 2, "x": 0, "y": 0, "name": "B"},
      {"id": 1, "x": 5, "y": 5, "name": "C"}], "unbekannt": [1, 2]})");
  ASSERT_TRUE(d) << d.error();
  ASSERT_EQ(d->nodes.size(), 2u);
  EXPECT_EQ(d->nodes.at_index(0).name, "C");
  EXPECT_EQ(d->nodes.at_index(1).name, "B");
  EXPECT_EQ(d->nodes.find(1)->name, "C");
  EXPECT_EQ(d->counters.node, 3);
  // Members beyond the twelve are not written back.
  EXPECT_EQ(project_data(*d, Style::Compact).find("unbekannt"), std::string::npos);
}

TEST(DocumentLoad, RefusalsNameWhatIsWrong) {
  const std::string node = R"({"id": 1, "x": 0, "y": 0, "name": "A"})";
  struct Case {
    std::string text;
    std::vector<std::string> parts;
  } cases[] = {
      {"\xEF\xBB\xBF{}", {"BOM"}},
      {R"({"nodes": [)" + node, {"Ungültiges JSON"}},
      {"", {"Ungültiges JSON"}},
      {"[]", {"kein JSON-Objekt"}},
      {R"({"project": null})", {"Kundendaten"}},
      {R"({"nodes": {}})", {"„nodes“ muss eine Liste sein"}},
      {R"({"node_id": "7"})", {"„node_id“"}},
      {R"({"node_id": 9223372036854775807, "nodes": [{"id": 1, "x": 0, "y": 0, "name": "A"}]})",
       {"„node_id“ ist zu groß"}},
      {R"({"changelog": {}})", {"„changelog“"}},
      {R"({"nodes": [{"id": 1, "x": 0, "y": 0, "name": ["A"]}]})", {"nodes[0] (id 1)", "„name“", "Liste"}},
      {R"({"nodes": [)" + node +
           R"(], "connections": [{"id": 1, "src_id": 1, "dst_id": 1}, {"id": 2, "dst_id": 1}]})",
       {"connections[1] (id 2)", "„src_id“ fehlt"}},
      {R"({"textboxes": [{"id": 4, "x": 0, "y": []}]})", {"textboxes[0] (id 4)", "„y“"}},
      {R"({"canvas_images": [{"x": 0, "y": 0, "data_b64": ""}]})", {"canvas_images[0]", "„id“ fehlt"}},
      {R"({"zones": [5]})", {"zones[0]", "kein JSON-Objekt"}},
      {R"({"connections": [{"id": 3, "src_id": 1, "dst_id": 1, "src_port": ["top", "x"]}]})",
       {"connections[0] (id 3)", "src_port"}},
  };
  for (const auto& c : cases) {
    auto d = load_data_text(c.text);
    ASSERT_FALSE(d) << c.text;
    for (const auto& part : c.parts)
      EXPECT_NE(d.error().find(part), std::string::npos) << c.text << " -> " << d.error();
  }
}

TEST(DocumentLoad, AFailedLoadLeavesTheCallersDocumentAlone) {
  auto file = read_file(fixture_path("roundtrip.kvx"));
  ASSERT_TRUE(file) << file.error();
  Result<Document> current = load_data_text(*file);
  ASSERT_TRUE(current) << current.error();
  const std::string before = project_data(*current, Style::Compact);

  const std::string bad[] = {"\xEF\xBB\xBF" + *file, file->substr(0, file->size() / 2),
                             R"({"nodes": [{"id": 1, "x": 0, "y": 0, "name": "A"}, {"id": 2}]})"};
  for (const auto& text : bad) {
    // The load builds a new document; the caller replaces its own only when the load succeeded.
    Result<Document> next = load_data_text(text);
    EXPECT_FALSE(next);
    EXPECT_FALSE(next.error().empty());
    if (next) *current = std::move(*next);
    EXPECT_EQ(project_data(*current, Style::Compact), before);
  }
}

TEST(DocumentRoundTrip, FixtureIsWrittenBackByteForByte) {
  // Umlauts and emoji, escapes, whole and real numbers, waypoints, end ports, an unknown cable type,
  // patch rows with extra members in unusual order, a bridge without label, both optional-member rules.
  auto file = read_file(fixture_path("roundtrip.kvx"));
  ASSERT_TRUE(file) << file.error();
  auto d = load_data_text(*file);
  ASSERT_TRUE(d) << d.error();
  EXPECT_EQ(d->nodes.size(), 3u);
  EXPECT_EQ(d->connections.size(), 3u);
  // Stored counters 5, 4, 2, 7, 2, each raised by its records.
  const IdCounters raised{8, 7, 4, 9, 4};
  EXPECT_EQ(d->counters, raised);
  const std::string written = project_data(*d, Style::Indented);
  EXPECT_EQ(written, with_counters(*file, raised, Style::Indented));

  // Line ends do not matter when reading.
  auto from_lf = load_data_text(crlf_to_lf(*file));
  ASSERT_TRUE(from_lf) << from_lf.error();
  EXPECT_EQ(project_data(*from_lf, Style::Indented), written);

  // The undo form carries the same document.
  const std::string snapshot = project_data(*d, Style::Compact);
  EXPECT_EQ(snapshot.find('\n'), std::string::npos);
  auto undone = load_data_text(snapshot);
  ASSERT_TRUE(undone) << undone.error();
  const IdCounters twice{11, 10, 6, 11, 6};
  EXPECT_EQ(project_data(*undone, Style::Compact), with_counters(snapshot, twice, Style::Compact));
}

// Text members stored as numbers, truth values or null in every kind of record (customer data, devices,
// patch rows and bridges, cables, notes, pictures, zones) are shown as text and written back as stored;
// an edited one is written as the text it now holds.
TEST(DocumentRoundTrip, StoredKindsOfTextMembersAreKept) {
  auto file = read_file(fixture_path("kept_kinds.kvx"));
  ASSERT_TRUE(file) << file.error();
  auto d = load_data_text(*file);
  ASSERT_TRUE(d) << d.error();
  EXPECT_EQ(project_data(*d, Style::Indented), with_counters(*file, d->counters, Style::Indented));

  Connection& cable = d->connections.at_index(0);
  EXPECT_EQ(cable.meter, "25");
  EXPECT_EQ(cable.info, "");
  EXPECT_EQ(cable.stecker_a, "true");
  EXPECT_EQ(d->nodes.at_index(0).name, "42");
  EXPECT_EQ(d->nodes.at_index(0).patch_entries.at(0).port, "24");
  EXPECT_EQ(d->project.telefon, "2211234");

  // Through an undo snapshot the kinds stay.
  auto undone = load_data_text(project_data(*d, Style::Compact));
  ASSERT_TRUE(undone) << undone.error();
  undone->counters = d->counters;
  EXPECT_EQ(project_data(*undone, Style::Indented), project_data(*d, Style::Indented));

  cable.meter = "25,5";
  cable.info = "neu";
  d->connections.at_index(1).meter = "7.5";  // typed as it was shown: the stored number stays
  d->nodes.at_index(0).patch_entries.at(0).port = "";
  d->project.revision = "4";
  d->zones.at_index(0).label = "3.250";
  const std::string edited = project_data(*d, Style::Compact);
  for (const char* part : {R"("meter": "25,5", "info": "neu", "stecker_a": true)", R"("meter": 7.5)",
                           R"("patchfeld": 1, "port": "", "richtung": "ankommend", "ziel": null)",
                           R"("revision": "4")", R"("label": "3.250")", R"("kabel_bezeichnung": 101)"}) {
    EXPECT_NE(edited.find(part), std::string::npos) << part << " in " << edited;
  }
}

// The reference projects beside the repository; where one is absent, a generated project of its size
// takes its place, so that the round trip never goes untried.
TEST(DocumentRoundTrip, ReferenceProjectsLoadAndRewriteLosslessly) {
  const struct {
    const char* name;
    int devices;
  } references[] = {{"project_200.json", 200}, {"project_1000.json", 1000}, {"project_5000.json", 5000}};
  for (const auto& ref : references) {
    SCOPED_TRACE(ref.name);
    const std::string path = std::string(KOLVERA_BENCH_DATA) + "/" + ref.name;
    std::string file;
    if (auto read = read_file(path)) {
      file = std::move(*read);
    } else {
      std::fprintf(stderr, "reference file missing: %s; a generated project of %d devices instead\n",
                   path.c_str(), ref.devices);
      file = project_data(bench::generate_project(ref.devices, 1), Style::Indented);
    }
    const bool has_cr = file.find('\r') != std::string::npos;
    const std::string text = has_cr ? file : lf_to_crlf(file);

    auto d = load_data_text(file);
    ASSERT_TRUE(d) << d.error();
    auto parsed = parse_json(file);
    ASSERT_TRUE(parsed);
    const std::int64_t stored_node_id = parsed->root()["node_id"].get_int64().value();
    EXPECT_EQ(d->counters.node, stored_node_id + static_cast<std::int64_t>(d->nodes.size()));
    EXPECT_GT(d->nodes.size(), 0u);
    EXPECT_EQ(with_counters(project_data(*d, Style::Indented), {}, Style::Indented),
              with_counters(text, {}, Style::Indented));
  }
}

// A project file is written a piece at a time: the bytes are those of the text in one piece, across
// records of every kind and sizes around a piece; a write that fails part-way keeps the old file.
TEST(DocumentFile, WrittenInPiecesAsTheWholeText) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string path = dir.filePath("p.kvx").toStdString();
  Document d;
  d.project.kunde = "Kunde Ä";
  for (int i = 0; i < 3000; ++i) {
    Node& n = d.add_node(Num(i * 300), Num(i % 7 * 160.5), "Gerät " + std::to_string(i));
    if (i % 3 == 0) n.icon_b64 = std::string(700 + i % 500, 'A');
    if (i > 0) d.add_connection(i, i + 1).info = "über Trasse";
  }
  d.add_textbox(Num(5), Num(6), "Hinweis");
  d.add_canvas_image(Num(7), Num(8), std::string(3 << 20, 'B'));  // alone more than a piece
  d.add_zone(Num(0), Num(0)).label = "Keller";
  const std::string whole = project_data(d, Style::Indented);
  ASSERT_GT(whole.size(), 5u << 20);
  ASSERT_TRUE(write_project_file(path, d));
  auto back = read_file(path);
  ASSERT_TRUE(back);
  EXPECT_TRUE(*back == whole);  // not EXPECT_EQ: a difference would print megabytes

  Document small;
  small.add_node(Num(1), Num(2), "klein");
  ASSERT_TRUE(write_project_file(path, small));
  const std::string kept = project_data(small, Style::Indented);
  {
    testing::DiskFull full(2 << 20);  // room for the first pieces only
    const Status st = write_project_file(path, d);
    EXPECT_FALSE(st);
    EXPECT_NE(st.error.find(testing::DiskFull::reason()), std::string::npos) << st.error;
  }
  back = read_file(path);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, kept);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"p.kvx"});  // no temporary file left
}

TEST(Document, RemovingADeviceRemovesItsCables) {
  Document d;
  for (int i = 0; i < 3; ++i) d.add_node(i * 300, 0);
  d.add_connection(1, 2);
  d.add_connection(2, 3);
  d.add_connection(3, 1);
  d.add_connection(1, 1);
  const auto rev = d.revision();
  EXPECT_TRUE(d.remove_node(1));
  EXPECT_FALSE(d.remove_node(1));
  EXPECT_GT(d.revision(), rev);
  ASSERT_EQ(d.nodes.size(), 2u);
  EXPECT_EQ(d.nodes.at_index(0).id, 2);
  EXPECT_NE(d.nodes.find(3), nullptr);
  ASSERT_EQ(d.connections.size(), 1u);
  EXPECT_EQ(d.connections.at_index(0).id, 2);
  EXPECT_NE(d.connections.find(2), nullptr);
  EXPECT_EQ(d.connections.find(1), nullptr);
}

}  // namespace
}  // namespace kolvera

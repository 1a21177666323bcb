// The load of a project text cut into runs of records: it must give exactly what parsing the whole text
// gives (the same document, the same icons, the same message), whatever the text holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "common/json.h"
#include "common/parallel.h"
#include "model/document.h"
#include "model/project_text.h"
#include "support/generate.h"

namespace kolvera {
namespace {

// The result of the whole parse: the compact document text or the error, and the icons.
std::string whole(const std::string& text, std::vector<DeviceIcon>* icons) {
  Result<ParsedJson> parsed = parse_json(text);
  if (!parsed) return "error: " + parsed.error();
  Result<Document> doc = load_data(parsed->root());
  if (!doc) return "error: " + doc.error();
  *icons = device_icons(parsed->root());
  return project_data(*doc, JsonWriter::Style::Compact);
}

std::string loaded(const std::string& text, std::vector<DeviceIcon>* icons) {
  Result<Document> doc = load_data_text(text, icons);
  return doc ? project_data(*doc, JsonWriter::Style::Compact) : "error: " + doc.error();
}

std::string node(int id, const std::string& extra = "") {
  return R"({"id": )" + std::to_string(id) + R"(, "x": 0, "y": 0, "name": "N)" + std::to_string(id) + "\"" +
         extra + "}";
}

// Many records, so that they are parsed in several runs.
std::string many_nodes(int n) {
  std::string s = "[";
  for (int i = 1; i <= n; ++i)
    s += (i > 1 ? ",\r\n    " : "") + node(i, R"(, "info": ")" + std::string(200, 'x') + "\"");
  return s + "]";
}

// Records beyond the first `n`, in the same form, with `odd` put in place of record `at` (1-based).
std::string nodes_with(int n, int at, const std::string& odd) {
  std::string s = "[";
  for (int i = 1; i <= n; ++i)
    s += (i > 1 ? ",\r\n    " : "") +
         (i == at ? odd : node(i, R"(, "info": ")" + std::string(200, 'x') + "\""));
  return s + "]";
}

TEST(ProjectText, CutLoadEqualsTheWholeParse) {
  const std::string nodes = many_nodes(1500);
  // Large enough to be read in several parts side by side: what the last parts hold must come out as
  // reading one record after the other gives it.
  constexpr int BIG = 12000;
  const std::string icon = R"(, "icon_b64": "aWNvbg==")";
  const std::string cases[] = {
      "{}",
      " \r\n{ } \n",
      R"({"nodes": )" + nodes + R"(, "node_id": 1500, "connections": [{"id": 1, "src_id": 1, "dst_id": 2}]})",
      R"({"nodes": [)" + node(1, R"(, "icon_b64": "aWNvbg==")") + "," +
          node(2, R"(, "name": "", "icon_b64": "eA==")") + "]}",
      // Quotes, brackets and escapes inside texts.
      R"({"project": {"firma": "a\"}]{[\\", "info": "\\\"x"}, "nodes": [)" +
          node(1, R"(, "info": "[{\"}\\\\\\\" ]")") + "]}",
      R"({"nodes": null, "zones": [], "textboxes": [ ] })",
      // Wrong kinds and record errors, also where a syntax fault follows (the fault is reported).
      R"({"nodes": 5})",
      R"({"nodes": [{"id": 1}]})",
      R"({"nodes": [{"id": 1}], "zones": [)",
      R"({"nodes": [{"id": 1}], "zones": [{]})",
      R"({"nodes": )" + nodes + R"(, "changelog": [{"ts": "t", "msg": "m"}, ]})",
      // Forms that are not cut: parsed whole.
      R"({"nodes": [], "nodes": [)" + node(7) + "]}",
      R"({"no\u0064es": [)" + node(3) + "]}",
      R"({"nödes": 1, "nodes": [)" + node(3) + "]}",
      "\xEF\xBB\xBF{}",
      R"({"nodes": [)" + node(1) + "]} x",
      R"({"nodes": [)" + node(1) + " " + node(2) + "]}",
      R"({"nodes": [)" + node(1) + "],}",
      R"({"nodes": [)" + node(1, R"(, "info": "\u00)") + "]}",
      R"({"nodes": [)" + node(1, ", \"info\": \"bad \xC3\"") + "]}",
      R"({"extra": [1, 2, {"a": tru}], "nodes": []})",
      R"({"extra": 12x})",
      R"({"project": "nein"})",
      "[1, 2]",
      "",
      std::string(R"({"extra": )") + std::string(600, '[') + std::string(600, ']') + "}",
      std::string(R"({"extra": )") + std::string(505, '[') + std::string(505, ']') + "}",
      R"({"nodes": )" + nodes_with(BIG, BIG - 3, node(BIG - 3, R"(, "name": "")" + icon)) +
          R"(, "connections": [{"id": 1, "src_id": 1, "dst_id": )" + std::to_string(BIG) + "}]}",
      R"({"nodes": )" + nodes_with(BIG, 9000, node(17, icon)) + "}",
      R"({"nodes": )" + nodes_with(BIG, 11000, R"({"id": 11000})") + "}",
      // An id given again in a later part replaces the earlier record in its place.
      R"({"nodes": )" + nodes_with(BIG, 11000, node(5, R"(, "name": "wieder")")) + "}",
      R"({"nodes": )" +
          nodes_with(BIG, 11000, R"({"id": 9007199254740993, "x": 0, "y": 0, "name": "gross"})") + "}",
      R"({"nodes": )" + nodes_with(BIG, 11000, node(11000, R"(, "info": [)")) + "}",
      R"({"nodes": )" + nodes_with(BIG, 2, R"({"id": 2})") + R"(, "zones": [{]})",
      R"({"node_id": 5, "nodes": )" + nodes_with(BIG, 1, node(1, R"(, "name": "")")) + "}",
      // Large texts are cut from brackets found in parts side by side: escapes, quotes and brackets
      // within strings all over, so that parts begin within strings and within runs of backslashes.
      R"({"nodes": )" +
          [] {
            std::string s = "[";
            for (int i = 1; i <= 12000; ++i) {
              std::string info;
              for (int k = 0; k < 1 + i % 23; ++k) info += R"(\\\\\"]}[{\\)";
              s += (i > 1 ? ",\n  " : "") + node(i, R"(, "info": ")" + info + "\"");
            }
            return s + "]";
          }() +
          R"(, "zones": [{"id": 1, "x": 0, "y": 0, "label": "\\[{\""}]})",
      R"({"nodes": )" + many_nodes(8000) + R"(, "extra": \"a", "zones": []})",
      R"({"nodes": )" + many_nodes(8000) + R"(, "extra": ["\\\"], "zones": []})",
      R"({"connections": )" +
          [] {
            std::string s = "[";
            for (int i = 1; i <= 30000; ++i)
              s += std::string(i > 1 ? ", " : "") + R"({"id": )" + std::to_string(i) +
                   R"(, "src_id": 1, "dst_id": 2, "info": ")" + std::string(i % 7000 == 0 ? 0 : 20, 'y') +
                   (i == 25000 ? R"(", "meter": {}})" : "\"}");
            return s + "]";
          }() +
          "}",
      // Records too short for room to be made for all of them in advance, ids given again among them.
      R"({"connections": )" +
          [] {
            std::string s = "[";
            for (int i = 1; i <= 40000; ++i)
              s += std::string(i > 1 ? "," : "") + R"({"id": )" + std::to_string(i % 30011 + 1) +
                   R"(, "src_id": 1, "dst_id": 2})";
            return s + "]";
          }() +
          "}",
  };
  for (const std::string& text : cases) {
    std::vector<DeviceIcon> want_icons, got_icons;
    const std::string want = whole(text, &want_icons);
    EXPECT_EQ(loaded(text, &got_icons), want) << text.substr(0, 200);
    EXPECT_EQ(got_icons, want_icons) << text.substr(0, 200);
  }
}

// A large generated project read side by side, on four threads whatever the machine: the test through
// which the thread sanitizer sees the parallel load (bracket index, shares of records, devices beside
// cables).
TEST(ProjectText, LargeProjectReadSideBySideEqualsTheWholeParse) {
  struct Forced {
    Forced() { set_parallel_threads(4); }
    ~Forced() { set_parallel_threads(0); }
  } forced;
  const std::string text = project_data(bench::generate_project(6000, 3), JsonWriter::Style::Indented);
  const auto m = split_members(text);
  ASSERT_TRUE(m);
  for (const char* key : {"nodes", "connections"}) {
    const auto it = std::find_if(m->begin(), m->end(), [&](const TextMember& t) { return t.key == key; });
    ASSERT_NE(it, m->end());
    // A share for each of the four threads (a share is at least eight runs).
    EXPECT_GE(it->value.size(), 4 * 8 * element_run_bytes()) << key;
  }
  std::vector<DeviceIcon> want_icons, got_icons;
  const std::string want = whole(text, &want_icons);
  EXPECT_EQ(loaded(text, &got_icons), want);
  EXPECT_EQ(got_icons, want_icons);
  EXPECT_FALSE(got_icons.empty());
}

TEST(ProjectText, MembersAndRecordsAreCutWhereTheFileHasThem) {
  const auto m = split_members(R"( {"a": 1, "b" : [ {"x": "]"} , [2] ], "c": "}"} )");
  ASSERT_TRUE(m);
  ASSERT_EQ(m->size(), 3u);
  EXPECT_EQ((*m)[0].key, "a");
  EXPECT_EQ((*m)[0].value, "1");
  EXPECT_FALSE((*m)[0].runs);
  EXPECT_EQ((*m)[1].value, R"([ {"x": "]"} , [2] ])");
  ASSERT_TRUE((*m)[1].runs);
  EXPECT_EQ(*(*m)[1].runs, (std::vector<ElementRun>{{R"({"x": "]"} , [2])", 2}}));
  EXPECT_EQ((*m)[2].value, R"("}")");
  for (const char* plain_not :
       {R"({"a": 1} 2)", R"({"a" 1})", R"({"a": 1,})", R"({"a": [1 2]})", "[]", R"({"a\"": 1})"})
    EXPECT_FALSE(split_members(plain_not)) << plain_not;
}

// A large text is cut from brackets found in parts of it side by side: the cut must be the one the
// file has wherever the parts begin (within strings, within runs of backslashes).
TEST(ProjectText, LargeTextIsCutWhereTheFileHasIt) {
  std::vector<std::string> records;
  std::string text = R"({"a": [)";
  for (int i = 0; i < 20000; ++i) {
    std::string r = R"({"i": )" + std::to_string(i) + R"(, "s": ")";
    for (int k = 0; k < 1 + i % 17; ++k) r += k % 3 ? R"(\\\"]}[{)" : R"(x\\)";
    r += R"(", "t": [{"u": "\"}"}]})";
    text += (i ? ",\n " : "") + r;
    records.push_back(std::move(r));
  }
  text += R"(], "b": {"c": "]\\"}})";
  ASSERT_GT(text.size(), std::size_t{1} << 20);
  // Leading blanks move the text past the places where the parts begin.
  for (std::size_t pad = 0; pad < 64; pad += 3) {
    const std::string padded = std::string(pad, ' ') + text;
    const auto m = split_members(padded);
    ASSERT_TRUE(m) << pad;
    ASSERT_EQ(m->size(), 2u);
    ASSERT_TRUE((*m)[0].runs);
    // Each run is the records it counts as the text has them, one after the other.
    std::size_t at = 0;
    for (const ElementRun& run : *(*m)[0].runs) {
      ASSERT_LE(at + run.count, records.size()) << pad;
      std::string want;
      for (std::size_t k = at; k < at + run.count; ++k) want += (k > at ? ",\n " : "") + records[k];
      ASSERT_EQ(run.text, want) << pad << " at record " << at;
      EXPECT_TRUE(run.text.size() >= element_run_bytes() || at + run.count == records.size()) << at;
      at += run.count;
    }
    EXPECT_EQ(at, records.size()) << pad;
    EXPECT_EQ((*m)[1].value, R"({"c": "]\\"})");
  }
}

}  // namespace
}  // namespace kolvera

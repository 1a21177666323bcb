// Hostile project files, generated small: each either loads, draws and comes back equal from its own
// saved file, or is refused with its message. Nothing may hang, take gigabytes or trip the sanitizers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QImage>

#include "geometry/geometry.h"
#include "geometry/hit_tests.h"
#include "model/document.h"
#include "view/frame.h"
#include "view/replay.h"

namespace kolvera {
namespace {

// Takes the numbers as text so that they reach the file digit for digit; std::to_string would turn
// 5e-324 into 0.000000. Nothing is escaped, and extra is pasted in behind the name, so it has to
// bring its own leading comma.
std::string node_json(const std::string& id, const std::string& x, const std::string& y,
                      const std::string& extra = "") {
  return R"({"id": )" + id + R"(, "x": )" + x + R"(, "y": )" + y + R"(, "name": "N")" + extra + "}";
}

// Writes members with distinct names, without the braces around them: prefix "m" and n = 2 give
// "m0": 0, "m1": 1. The caller can therefore put other members in front, as the bridge case does
// with its two indices.
std::string many_members(const char* prefix, int n) {
  std::string s;
  for (int i = 0; i < n; ++i)
    s += (i ? ", \"" : "\"") + std::string(prefix) + std::to_string(i) + "\": " + std::to_string(i);
  return s;
}

// Draws the document at a few zooms, also panned to the far reaches, with every object built and with
// culling, and clicks into it.
void draw(const Document& doc) {
  // One geometry and one set of caches serve all views, so whatever an extreme view leaves in them
  // is carried into the next one.
  Geometry geo(doc);
  ViewCaches caches;
  QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
  struct View {
    // The pans meet the far coordinates in different ways. A device at (1e308, -1e308) lands on
    // (0, 0) in the third view, since the pan cancels its position, while in the fourth 4 × 1e308
    // exceeds the largest double, about 1.8e308, and becomes infinite.
    double zoom, pan_x, pan_y;
  } views[] = {{1.0, 0, 0}, {0.05, 0, 0}, {1.0, -1e308, 1e308}, {4.0, 1e308, -1e308}, {1.0, -1e300, 0}};
  for (const View& v : views) {
    EditorState st;
    st.view.zoom = v.zoom;
    st.view.pan_x = v.pan_x;
    st.view.pan_y = v.pan_y;
    // Without culling the far objects are built and handed to the replay as well; with it, the
    // tests for what lies outside meet the extreme values. The picture is not compared: getting
    // through without a crash or a hang is the check.
    for (bool cull : {true, false}) {
      Frame f = build_frame(doc, geo, st, caches, CanvasSize{400, 300}, cull);
      replay(f.canvas, image, QRectF(0, 0, 400, 300));
    }
    // The clicks ask the same geometry.
    for (auto [x, y] : {std::pair{0.0, 0.0}, std::pair{200.0, 150.0}, std::pair{-5.0, 1e6}}) {
      (void)node_at(geo, st.view, x, y);
      (void)conn_at(geo, st.view, x, y);
      (void)tb_at(doc, st.view, x, y);
      (void)cimg_at(doc, st.view, x, y);
      (void)zone_at(doc, st.view, x, y);
    }
  }
}

// Each case takes one of two paths. A refused text must fail to load with the expected part in its
// message; any other must load, survive draw and then give the same text when saved, loaded and
// saved again.
TEST(HostileProjects, LoadAndDrawOrAreRefused) {
  const std::string big = "9007199254740992";  // 2^53
  struct Case {
    const char* what;
    std::string text;
    const char* refused;  // part of the message; nullptr: loads
  } cases[] = {
      {"many members in one patch row",
       R"({"nodes": [)" +
           node_json("1", "0", "0", R"(, "patch_entries": [{)" + many_members("m", 100000) + "}]") + "]}",
       nullptr},
      {"many members in one bridge",
       R"({"nodes": [)" +
           node_json("1", "0", "0",
                     R"(, "patch_bridges": [{"idx_a": 0, "idx_b": 1, )" + many_members("b", 50000) + "}]") +
           "]}",
       nullptr},
      {"many members in one history entry", R"({"changelog": [{)" + many_members("c", 100000) + "}]}",
       nullptr},
      {"nesting at the limit", R"({"changelog": [)" + std::string(500, '[') + std::string(500, ']') + "]}",
       nullptr},
      {"nesting beyond the limit", R"({"changelog": )" + std::string(100000, '['), "zu tief verschachtelt"},
      {"a long name",
       R"({"nodes": [{"id": 1, "x": 0, "y": 0, "name": ")" + std::string(2'000'000, 'W') + R"("}]})",
       nullptr},
      {"a long note with many lines",
       R"({"textboxes": [{"id": 1, "x": 0, "y": 0, "text": ")" +
           [] {
             std::string t;
             // The doubled backslash puts the two characters \n into the JSON text, which its
             // parser turns into a line break. A raw line break inside a JSON string would not be
             // valid.
             for (int i = 0; i < 20000; ++i) t += "Zeile\\n";
             return t;
           }() +
           R"("}]})",
       nullptr},
      {"a device id at 2^53", R"({"nodes": [)" + node_json(big, "0", "0") + "]}",
       "nodes[0] (id 9007199254740992): Feld „id“ ist zu groß"},
      {"a counter at 2^53", R"({"node_id": )" + big + "}", "Feld „node_id“ ist zu groß"},
      {"a counter that the load would raise past the limit",
       R"({"conn_id": 9007199237963776, "connections": [{"id": 1, "src_id": 1, "dst_id": 2}]})",
       "connections[0] (id 1): Feld „conn_id“ ist zu groß"},
      {"ids with room left", R"({"nodes": [)" + node_json("9007199237963000", "0", "0") + "]}", nullptr},
      {"far coordinates",
       R"({"nodes": [)" + node_json("1", "1e308", "-1e308") + ", " +
           node_json("2", "-1.7976931348623157e308", "1e308") + ", " + node_json("3", "5e-324", "0") +
           R"(], "connections": [{"id": 1, "src_id": 1, "dst_id": 2,
         "waypoints": [[1e308, -1e308], [0, 1e308]]}, {"id": 2, "src_id": 2, "dst_id": 3, "src_port": ["top", 1e308]},
         {"id": 3, "src_id": 3, "dst_id": 1, "dst_port": ["left", -1e300]}],
         "zones": [{"id": 1, "x": -1e308, "y": 0, "w": 1e308, "h": 1e308}, {"id": 2, "x": 0, "y": 0, "w": -1e308, "h": 5}],
         "textboxes": [{"id": 1, "x": 1e308, "y": 1e308}],
         "canvas_images": [{"id": 1, "x": 1e308, "y": 0, "data_b64": "", "width": 1e308, "height": -1e308}]})",
       nullptr},
      {"many devices on one spot",
       [] {
         // All cards cover each other, so no search by place can narrow them down: work done for
         // each pair would come to 3000 × 2999 / 2, about 4.5 million steps.
         std::string s = R"({"nodes": [)";
         for (int i = 1; i <= 3000; ++i)
           s += (i > 1 ? ", " : "") + node_json(std::to_string(i), "100", "100");
         return s + "]}";
       }(),
       nullptr},
      {"a number too large", R"({"zones": [{"id": 1, "x": 1e400, "y": 0}]})",
       "Zeile 1, Spalte 27: Die Zahl ist zu groß"},
  };
  for (const auto& c : cases) {
    // Adds the name of the case to each failure message in this round. That matters because a
    // failed ASSERT leaves the whole test, and the cases after it do not run.
    SCOPED_TRACE(c.what);
    Result<Document> doc = load_data_text(c.text);
    if (c.refused) {
      ASSERT_FALSE(doc);
      // Looks for a part only, so a case may leave out the rest of the message, such as the place
      // where it occurred.
      EXPECT_NE(doc.error().find(c.refused), std::string::npos) << doc.error();
      continue;
    }
    // Has to be an ASSERT, as the lines below dereference the result.
    ASSERT_TRUE(doc) << doc.error();
    draw(*doc);
    // Whatever the program saves opens again and saves the same.
    const std::string saved = project_data(*doc, JsonWriter::Style::Indented);
    Result<Document> again = load_data_text(saved);
    ASSERT_TRUE(again) << again.error();
    // Saving writes the counters too, so without this copy the two texts could differ in them even
    // though all records agree.
    again->counters = doc->counters;  // the load raises them by the records
    // Comparing the text covers the whole saved content at once, including extreme numbers such as
    // 5e-324, which must come back unchanged.
    EXPECT_EQ(project_data(*again, JsonWriter::Style::Indented), saved);
  }
}

}  // namespace
}  // namespace kolvera

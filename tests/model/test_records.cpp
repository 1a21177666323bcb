// Cables, notes, pictures and zones: their JSON records, what is left out when unset, the defaults when
// reading, and how end ports and waypoints are read.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "model/record_io.h"
#include "model/records.h"

namespace kolvera {
namespace {

using testing_io::compact;
using testing_io::read_record;

// Each stored form is tried at both ends, so a rule kept for one of them alone would show. Three
// outcomes are told apart: a list of a text and a number gives a port; a value of another shape,
// such as ["left"] or "left", counts as no port and is written as null; a two-part list whose
// second part cannot be turned into a number, such as ["top", "x"], fails the whole read.
TEST(Connection, EndPortReading) {
  struct Case {
    const char* stored;   // the member's JSON text; nullptr: member missing
    const char* written;  // the member as written back; nullptr: the read fails
    // Compared with the end that was filled; a row whose read fails never gets as far as using it.
    std::optional<EndPort> port;
  } cases[] = {
      {R"(["left", 0.25])", R"(["left", 0.25])", EndPort{"left", 0.25}},
      {R"(["left", 1])", R"(["left", 1.0])", EndPort{"left", 1.0}},
      {R"(["bottom", 0])", R"(["bottom", 0.0])", EndPort{"bottom", 0.0}},
      {R"(["top", "0.5"])", R"(["top", 0.5])", EndPort{"top", 0.5}},
      {R"(["top", " 0.75 "])", R"(["top", 0.75])", EndPort{"top", 0.75}},
      {R"(["top", "+0.5"])", R"(["top", 0.5])", EndPort{"top", 0.5}},
      {R"(["mitte", 0.3])", R"(["mitte", 0.3])", EndPort{"mitte", 0.3}},  // the side is not checked
      {R"(["left"])", "null", std::nullopt},
      {R"([0, 0.5])", "null", std::nullopt},
      {R"(["left", 0.5, 1])", "null", std::nullopt},
      {"[]", "null", std::nullopt},
      {"null", "null", std::nullopt},
      {R"("left")", "null", std::nullopt},
      {"0.5", "null", std::nullopt},
      {nullptr, "null", std::nullopt},
      {R"(["top", "x"])", nullptr, std::nullopt},
      {R"(["top", ""])", nullptr, std::nullopt},
      {R"(["top", null])", nullptr, std::nullopt},
      {R"(["top", [0.5]])", nullptr, std::nullopt},
  };
  for (const auto& c : cases) {
    for (const char* member : {"src_port", "dst_port"}) {
      std::string json = R"({"id": 1, "src_id": 1, "dst_id": 2)";
      // A null pointer adds nothing here, so the object ends after dst_id and the member is truly
      // missing, which is a different input from a stored null.
      if (c.stored) json += std::string(", \"") + member + "\": " + c.stored;
      json += "}";
      auto cable = read_record<Connection>(json);
      const std::string where = std::string(member) + " = " + (c.stored ? c.stored : "(missing)");
      // A row that must fail ends its round here, before the record is dereferenced. The error has
      // to name the end that was being read, so that a message about the other one does not pass.
      if (!c.written) {
        ASSERT_FALSE(cable) << where;
        EXPECT_NE(cable.error().find(member), std::string::npos) << cable.error();
        continue;
      }
      ASSERT_TRUE(cable) << where << ": " << cable.error();
      // Wrapping the name in a string_view compares characters; a plain == on two char pointers
      // would compare addresses.
      const auto& port = std::string_view(member) == "src_port" ? cable->src_port : cable->dst_port;
      EXPECT_EQ(port, c.port) << where;
      // The member name is part of the text searched for, because the end not under test is
      // written as null in the same record. For ["left", 1] at src_port the search is for
      // "src_port": ["left", 1.0], which also shows that a whole number comes back as a floating
      // one.
      EXPECT_NE(compact(*cable).find(std::string("\"") + member + "\": " + c.written), std::string::npos)
          << where << " -> " << compact(*cable);
    }
  }
}

// Unlike the position of an end port, a waypoint coordinate keeps the kind of number it was stored
// as, each of the two on its own: [300.0, -40] comes back with one floating and one whole number.
TEST(Connection, WaypointsKeepTheirNumbers) {
  auto cable = read_record<Connection>(
      R"({"id": 1, "src_id": 1, "dst_id": 2, "waypoints": [[100, 200.5], [300.0, -40], [1e-05, 1e16]]})");
  ASSERT_TRUE(cable) << cable.error();
  ASSERT_EQ(cable->waypoints.size(), 3u);
  // The kind is taken from how the number was spelled: 100 has no fraction and is whole, while
  // 300.0 is floating although its value is whole.
  EXPECT_TRUE(cable->waypoints[0].x.is_int);
  EXPECT_FALSE(cable->waypoints[1].x.is_int);
  // A large or small floating number is written with an exponent, and the exponent gets a sign:
  // 1e16 becomes 1e+16, while 1e-05 stays as it was.
  EXPECT_NE(compact(*cable).find(R"("waypoints": [[100, 200.5], [300.0, -40], [1e-05, 1e+16]])"),
            std::string::npos)
      << compact(*cable);

  // These fail on three levels: the member is no list, an entry is no list of exactly two, or a
  // coordinate is no number. The text "1" is refused here, although an end port accepts its
  // position as text.
  for (const char* bad : {"null", "3", R"("a")", "[null]", "[5]", "[[1]]", R"([["1", 2]])", "[[1, 2, 3]]"}) {
    auto r = read_record<Connection>(std::string(R"({"id": 1, "src_id": 1, "dst_id": 2, "waypoints": )") +
                                     bad + "}");
    ASSERT_FALSE(r) << bad;
    EXPECT_NE(r.error().find("waypoints"), std::string::npos) << r.error();
  }
}

// Fixes the order of the members and which of them appear without a value: both ports are written
// as null, whereas an unset comment does not appear at all.
TEST(Connection, WrittenFormAndComment) {
  std::int64_t counter = 0;
  // The counter is raised before it is used, so from 0 the first id is 1.
  Connection c = Connection::make(counter, 3, 4);
  EXPECT_EQ(
      compact(c),
      R"({"id": 1, "src_id": 3, "dst_id": 4, "cable_type": "Kupfer", "kabel_bezeichnung": "", )"
      R"("meter": "", "info": "", "stecker_a": "", "stecker_b": "", "waypoints": [], "src_port": null, )"
      R"("dst_port": null})");
  // Setting the comment adds one member behind dst_port; the check with ends_with below would fail
  // if it were written anywhere else.
  c.comment = "Prüfen";
  c.cable_type = "Glasfaser alt";  // a type that is not in the table passes unchanged
  const std::string written = compact(c);
  EXPECT_NE(written.find(R"("cable_type": "Glasfaser alt")"), std::string::npos);
  EXPECT_TRUE(written.ends_with(R"("dst_port": null, "comment": "Prüfen"})")) << written;

  // Reading also draws from the counter, but the id stored in the text wins. Without that the
  // record would come back with a new id and the comparison with the original would fail.
  auto back = read_record<Connection>(written, counter);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, c);
  // An emptied comment is the same as one never set: it is left out when writing, and its absence
  // reads as "".
  c.comment.clear();
  auto no_comment = read_record<Connection>(compact(c));
  ASSERT_TRUE(no_comment);
  EXPECT_EQ(no_comment->comment, "");
  // The fallback concerns the looks alone. The record keeps the name "Glasfaser alt", while the
  // style lookup answers with the entry for "Kupfer".
  EXPECT_EQ(cable_style("Glasfaser alt").name, "Kupfer");
}

// The counter goes from 9 to 10 although the record keeps the stored id 4, so one number is used
// up by a read. Members that are absent get their defaults, and "12,5 m" shows that the length is
// free text.
TEST(Connection, DefaultsAndCounterWhenReading) {
  std::int64_t counter = 9;
  auto c = read_record<Connection>(R"({"id": 4, "src_id": 1, "dst_id": 77, "meter": "12,5 m"})", counter);
  ASSERT_TRUE(c) << c.error();
  EXPECT_EQ(c->id, 4);
  EXPECT_EQ(counter, 10);
  EXPECT_EQ(c->cable_type, "Kupfer");
  EXPECT_EQ(c->meter, "12,5 m");
  EXPECT_EQ(c->dst_id, 77);  // devices are not looked up
  EXPECT_TRUE(c->waypoints.empty());
  EXPECT_FALSE(c->src_port);
}

// Notes, pictures and zones: golden records for the constructor's defaults, the reading defaults, and
// the members written only when set.
TEST(PlacedRecords, WrittenForms) {
  // The three records share this counter, so their ids run 1, 2, 3 across the types; changing the
  // order of the checks changes the expected ids.
  std::int64_t counter = 0;
  EXPECT_EQ(compact(TextBox::make(counter, 10, 20)),
            R"({"id": 1, "x": 10, "y": 20, "text": "Notiz", "color": "#facc15"})");
  EXPECT_EQ(compact(CanvasImage::make(counter, 0, 0.5, "QUJD")),
            R"({"id": 2, "x": 0, "y": 0.5, "data_b64": "QUJD", "filename": "", "width": 200, "height": 150, )"
            R"("border_color": null})");
  EXPECT_EQ(compact(Zone::make(counter, -20, 40)),
            R"({"id": 3, "x": -20, "y": 40, "w": 240, "h": 180, "label": "Zone", "color": "#4fa3f7"})");

  struct Case {
    // A callable hides the record type, so notes, pictures and zones fit into one table. It runs
    // in the loop below, not while the table is built, and it dereferences the result of the read,
    // so each stored text must be a readable record.
    std::function<std::string()> write;
    const char* expected;
  } cases[] = {
      {[] { return compact(*read_record<TextBox>(R"({"id": 4, "x": 1, "y": 2})")); },
       R"({"id": 4, "x": 1, "y": 2, "text": "", "color": "#facc15"})"},
      {[] { return compact(*read_record<TextBox>(R"({"id": 4, "x": 1, "y": 2, "bg_color": ""})")); },
       R"({"id": 4, "x": 1, "y": 2, "text": "", "color": "#facc15"})"},
      {[] { return compact(*read_record<TextBox>(R"({"id": 4, "x": 1, "y": 2, "bg_color": null})")); },
       R"({"id": 4, "x": 1, "y": 2, "text": "", "color": "#facc15"})"},
      {[] { return compact(*read_record<TextBox>(R"({"bg_color": "#000000", "id": 4, "x": 1, "y": 2})")); },
       R"({"id": 4, "x": 1, "y": 2, "text": "", "color": "#facc15", "bg_color": "#000000"})"},
      {[] { return compact(*read_record<Zone>(R"({"id": 3, "x": 5, "y": 6})")); },
       R"({"id": 3, "x": 5, "y": 6, "w": 240, "h": 180, "label": "Zone", "color": "#4fa3f7"})"},
      {[] {
         // The given width stays 80.0 while the height, which is not given, becomes the whole
         // number 180, so a default does not take on the kind of its neighbour.
         return compact(*read_record<Zone>(R"({"id": 3, "x": 5, "y": 6, "w": 80.0, "bg_color": "#220000"})"));
       },
       R"({"id": 3, "x": 5, "y": 6, "w": 80.0, "h": 180, "label": "Zone", "color": "#4fa3f7", "bg_color": "#220000"})"},
      {[] { return compact(*read_record<Zone>(R"({"id": 3, "x": 5, "y": 6, "bg_color": ""})")); },
       R"({"id": 3, "x": 5, "y": 6, "w": 240, "h": 180, "label": "Zone", "color": "#4fa3f7"})"},
      {[] { return compact(*read_record<CanvasImage>(R"({"id": 5, "x": 1, "y": 2, "data_b64": "QUJD"})")); },
       R"({"id": 5, "x": 1, "y": 2, "data_b64": "QUJD", "filename": "", "width": 200, "height": 150, )"
       R"("border_color": null})"},
      {[] {
         // A border colour that is set replaces the null in the same place; it is not an extra
         // member as bg_color is for notes and zones.
         return compact(*read_record<CanvasImage>(
             R"({"id": 5, "x": 1, "y": 2, "data_b64": "QUJD", "border_color": "#123456", "height": 90.5})"));
       },
       R"({"id": 5, "x": 1, "y": 2, "data_b64": "QUJD", "filename": "", "width": 200, "height": 90.5, )"
       R"("border_color": "#123456"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.write(), c.expected);
}

// Each row leaves out a required member and expects an error naming it. The data_b64 of a picture
// must be present but may be empty, as the row that lacks "y" shows.
TEST(PlacedRecords, RequiredMembers) {
  struct Case {
    std::function<std::string(std::string_view)> read;  // the error, empty when read
    const char* json;
    const char* missing;
  };
  // Generic because each record type has its own result type. Success is turned into an empty
  // text, in which no error is found, so a read that wrongly succeeds fails the check below.
  auto err = [](auto r) { return r ? std::string() : r.error(); };
  auto note = [&](std::string_view j) { return err(read_record<TextBox>(j)); };
  auto picture = [&](std::string_view j) { return err(read_record<CanvasImage>(j)); };
  auto zone = [&](std::string_view j) { return err(read_record<Zone>(j)); };
  auto cable = [&](std::string_view j) { return err(read_record<Connection>(j)); };
  const Case cases[] = {
      {note, R"({"x": 1, "y": 2})", "id"},
      {note, R"({"id": 1, "y": 2})", "x"},
      {note, R"({"id": 1, "x": 2})", "y"},
      {picture, R"({"id": 1, "x": 1, "y": 2})", "data_b64"},
      {picture, R"({"id": 1, "x": 1, "data_b64": ""})", "y"},
      {zone, R"({"id": 1, "y": 2})", "x"},
      {cable, R"({"id": 1, "src_id": 2})", "dst_id"},
      {cable, R"({"id": 1, "dst_id": 2})", "src_id"},
      {cable, R"({"src_id": 1, "dst_id": 2})", "id"},
  };
  for (const auto& c : cases) {
    const std::string e = c.read(c.json);
    // The quotation marks around the name are part of the search. Without them "id" would also be
    // found in a message about "src_id" and the wrong error would pass.
    EXPECT_NE(e.find(std::string("„") + c.missing + "“ fehlt"), std::string::npos) << c.json << " -> " << e;
  }
}

TEST(PlacedRecords, ReadingDrawsOneIdAndKeepsTheStoredOne) {
  std::int64_t counter = 0;
  auto t = read_record<TextBox>(R"({"id": 40, "x": 1, "y": 2})", counter);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->id, 40);
  EXPECT_EQ(counter, 1);
  // The text "1" is no number, so this read fails. The counter stays at 1, the value left by the
  // successful read before it.
  auto bad = read_record<TextBox>(R"({"id": 41, "x": "1", "y": 2})", counter);
  EXPECT_FALSE(bad);
  EXPECT_EQ(counter, 1) << "a failed read must not draw an id";
}

// One rule for every member: texts take a text, null becomes "", a number or truth value its JSON
// text (and is written back as it was stored); anything else is an error that names the member. Numbers must
// be numbers and keep their kind; ids must be whole numbers.
TEST(Fields, TypedConversion) {
  struct Case {
    // Appended to an object that is already complete; it may repeat one of the members there.
    const char* member;
    const char* stored;
    const char* written;  // the device's member as written back; nullptr: the read fails
    const char* error_part;
  } cases[] = {
      {"raum", R"("Keller")", R"("raum": "Keller")", nullptr},
      // Shown as text, written back in the stored kind while unedited.
      {"raum", "null", R"("raum": null)", nullptr},
      {"raum", "42", R"("raum": 42)", nullptr},
      {"raum", "-2.5", R"("raum": -2.5)", nullptr},
      {"raum", "40.0", R"("raum": 40.0)", nullptr},
      {"raum", "true", R"("raum": true)", nullptr},
      {"raum", "[1]", nullptr, "„raum“ muss ein Text sein, ist aber Liste"},
      {"raum", "{}", nullptr, "„raum“ muss ein Text sein, ist aber Objekt"},
      {"name", "null", R"("name": "Gerät 1")", nullptr},
      {"name", "[]", nullptr, "„name“"},
      {"x", "10", R"("x": 10, )", nullptr},
      {"x", "10.0", R"("x": 10.0, )", nullptr},
      {"x", "-0.5", R"("x": -0.5, )", nullptr},
      {"x", R"("10")", nullptr, "„x“ muss eine Zahl sein, ist aber Text"},
      {"x", "null", nullptr, "„x“ muss eine Zahl sein"},
      {"x", "true", nullptr, "„x“ muss eine Zahl sein"},
      {"x", "[10]", nullptr, "„x“ muss eine Zahl sein"},
      {"id", "3", R"({"id": 3, )", nullptr},
      {"id", "3.0", R"({"id": 3, )", nullptr},
      {"id", "3.5", nullptr, "„id“ muss eine ganze Zahl sein"},
      {"id", R"("3")", nullptr, "„id“ muss eine ganze Zahl sein"},
      {"id", "null", nullptr, "„id“ muss eine ganze Zahl sein"},
      {"id", "9007199254740992", R"({"id": 9007199254740992, )", nullptr},
      {"id", "9007199254740993", nullptr, "„id“ ist zu groß"},  // counting up from it could overflow
      {"id", "-9223372036854775808", nullptr, "„id“ ist zu groß"},
      {"id", "18446744073709551615", nullptr, "„id“ ist zu groß"},
  };
  for (const auto& c : cases) {
    // The base object holds valid values for id, x, y and name, so whatever goes wrong is due to
    // the appended member. The open quotation mark at its end begins that member's name: for raum
    // and 42 the text ends in "raum": 42}.
    std::string json = R"({"id": 1, "x": 0, "y": 0, "name": "N", ")";
    json += std::string(c.member) + "\": " + c.stored + "}";  // a repeated member: the last one counts
    auto n = read_record<Node>(json);
    const std::string where = std::string(c.member) + " = " + c.stored;
    if (!c.written) {
      ASSERT_FALSE(n) << where;
      EXPECT_NE(n.error().find(c.error_part), std::string::npos) << where << " -> " << n.error();
      continue;
    }
    ASSERT_TRUE(n) << where << ": " << n.error();
    // Several of the expected texts end in a comma and a blank. That closes the number: "x": 10
    // alone would also match "x": 10.0, and the stored id 3.0 has to come back as plain 3.
    EXPECT_NE(compact(*n).find(c.written), std::string::npos) << where << " -> " << compact(*n);
  }

  // The same rule in the other records: a length stored as a number is read as its text.
  auto cable = read_record<Connection>(R"({"id": 1, "src_id": 1, "dst_id": 2, "meter": 54, "info": null})");
  ASSERT_TRUE(cable) << cable.error();
  EXPECT_EQ(cable->meter, "54");
  EXPECT_EQ(cable->info, "");
  auto zone = read_record<Zone>(R"({"id": 1, "x": 0, "y": 0, "label": ["a"]})");
  ASSERT_FALSE(zone);
  EXPECT_NE(zone.error().find("„label“"), std::string::npos);
  // A picture's width follows the strict rule for numbers, so the text "200" is an error and is
  // not converted.
  auto picture = read_record<CanvasImage>(R"({"id": 1, "x": 0, "y": 0, "data_b64": "", "width": "200"})");
  ASSERT_FALSE(picture);
  EXPECT_NE(picture.error().find("„width“"), std::string::npos);
}

}  // namespace
}  // namespace kolvera

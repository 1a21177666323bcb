/*
 * Checks the change log, a JSON array of entries with ts and msg, oldest first: how timestamps are
 * formed, how appending caps the list, how it survives saving and loading, and how it is turned
 * round for display. Entries of odd shapes are included, since loading keeps them as they are.
 */
#include <gtest/gtest.h>

#include "model/changelog.h"
#include "model/document.h"

using namespace kolvera;

namespace {
// Messages count from e1, so the first one left tells how many were dropped.
Json entries(int n) {
  Json a = Json::array();
  for (int i = 1; i <= n; ++i) a.push_back({{"ts", "01.01.2026 00:00"}, {"msg", "e" + std::to_string(i)}});
  return a;
}
}  // namespace

TEST(Changelog, TimestampIsDayMonthYearHourMinute) {
  // The 59 seconds are cut off, not rounded up to the next minute.
  EXPECT_EQ(changelog_timestamp(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 59))), "04.03.2026 05:06");
  EXPECT_EQ(changelog_timestamp(QDateTime(QDate(2026, 12, 31), QTime(23, 59))), "31.12.2026 23:59");
}

TEST(Changelog, KeepsTheNewestTwoHundred) {
  struct Case {
    int before;
    std::size_t after;
    // The cap applies after appending: 250 entries and the new one make 251, the oldest 51 go, and
    // e52 comes first.
    std::string first;
  } cases[] = {{0, 1, "neu"}, {199, 200, "e1"}, {200, 200, "e2"}, {250, 200, "e52"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    Json log = entries(c.before);
    append_change(log, "02.01.2026 10:00", "neu");
    ASSERT_EQ(log.size(), c.after);
    EXPECT_EQ(log.front()["msg"], c.first);
    EXPECT_EQ(log.back().dump(), R"({"ts":"02.01.2026 10:00","msg":"neu"})");
  }
}

TEST(Changelog, SavedAndLoadedWithTheProject) {
  Document d;
  d.changelog = entries(250);  // a file may hold more than the cap: it is kept whole until the next entry
  append_change(d.changelog, "02.01.2026 10:00", "Gerät gelöscht: Ä ↔ ?");
  // Pushed past append_change, so this entry with a numeric ts and an extra member must come back
  // untouched.
  d.changelog.push_back({{"ts", 5}, {"msg", "von Hand"}, {"extra", true}});
  const std::string text = project_data(d, JsonWriter::Style::Indented);
  auto back = load_data_text(text);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back->changelog, d.changelog);
  // The texts can match whole because the document has no records that would raise its counters on
  // loading.
  EXPECT_EQ(project_data(*back, JsonWriter::Style::Indented), text);
}

TEST(Changelog, ShownNewestFirstWhateverTheEntriesHold) {
  Json log = Json::array();
  log.push_back({{"ts", "01.01.2026 00:00"}, {"msg", "alt"}});
  log.push_back({{"msg", 42}});
  log.push_back("nur Text");
  log.push_back({{"ts", "01.01.2026 00:00"}, {"msg", "neu"}});
  auto shown = changelog_newest_first(log);
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0].msg, "neu");
  // A bare string becomes the message and leaves the timestamp empty.
  EXPECT_EQ(shown[1].ts, "");
  EXPECT_EQ(shown[1].msg, "nur Text");
  EXPECT_EQ(shown[2].msg, "42");
  EXPECT_EQ(shown[3].msg, "alt");
  EXPECT_TRUE(changelog_newest_first(Json::object()).empty());
}

TEST(Changelog, ManualEntries) {
  EXPECT_EQ(manual_change_text("  Kabel  getauscht \t"), "[Manual] Kabel  getauscht");
  // The ideographic space U+3000 counts as blank too, so nothing remains and no entry is made.
  EXPECT_FALSE(manual_change_text(" \t\u3000 "));
  EXPECT_FALSE(manual_change_text(""));
}

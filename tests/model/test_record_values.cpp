// What records keep only when a stored object had it (kinds of text members, member order, entries
// that cannot be used, unknown members): values that copy and compare by what they hold.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "model/record_io.h"
#include "model/records.h"
#include "model/stored_kinds.h"

namespace kolvera {
namespace {

using testing_io::compact;
using testing_io::read_record;

TEST(StoredKinds, CopiesAreIndependentAndEmptiedListsEqualNewOnes) {
  StoredKinds a;
  a.keep("meter", Json(3));
  StoredKinds b = a;
  b.keep("meter", Json(4));
  StoredKinds c;
  c = b;
  b.forget("meter");
  ASSERT_NE(a.value_for("meter", "3"), nullptr);
  EXPECT_EQ(*a.value_for("meter", "3"), Json(3));
  ASSERT_NE(c.value_for("meter", "4"), nullptr);
  EXPECT_EQ(*c.value_for("meter", "4"), Json(4));
  EXPECT_EQ(b.value_for("meter", "4"), nullptr);
  EXPECT_TRUE(b.empty());
  EXPECT_EQ(b, StoredKinds{});
  EXPECT_NE(a, c);
  EXPECT_NE(a, StoredKinds{});
  b.forget("meter");  // nothing left to forget
  EXPECT_EQ(b, StoredKinds{});
}

TEST(StoredKinds, ACopiedRecordKeepsTheStoredKindOfTheOriginal) {
  auto read = read_record<Connection>(
      R"({"id": 1, "src_id": 1, "dst_id": 2, "cable_type": "Kupfer", "kabel_bezeichnung": "", "meter": 3,)"
      R"( "info": "", "stecker_a": "", "stecker_b": "", "waypoints": [], "src_port": null, "dst_port": null})");
  ASSERT_TRUE(read);
  Connection copy = *read;
  copy.meter = "7";
  copy.kinds.forget("meter");
  EXPECT_NE(compact(*read).find(R"("meter": 3,)"), std::string::npos) << compact(*read);
  EXPECT_NE(compact(copy).find(R"("meter": "7",)"), std::string::npos) << compact(copy);
}

// A row without members of its own beyond the known ones compares equal to one built in code, and
// one that has them writes them back.
TEST(PatchRows, MembersBeyondTheKnownOnesOnlyWhenStored) {
  struct Case {
    const char* stored;
    const char* written;
  } cases[] = {
      {R"({"patchfeld":"PF","port":"1","richtung":"ein","ziel":"Z"})",
       R"({"patchfeld":"PF","port":"1","richtung":"ein","ziel":"Z"})"},
      {R"({"patchfeld":"PF","port":"1","richtung":"ein","ziel":"Z","farbe":"rot"})",
       R"({"patchfeld":"PF","port":"1","richtung":"ein","ziel":"Z","farbe":"rot"})"},
      {R"({"farbe":"rot","patchfeld":"PF"})", R"({"farbe":"rot","patchfeld":"PF"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    auto row = patch_entry_from_json(Json::parse(c.stored));
    ASSERT_TRUE(row);
    EXPECT_EQ(patch_entry_json(*row), Json::parse(c.written));
  }
  auto plain = patch_entry_from_json(Json::parse(cases[0].stored));
  ASSERT_TRUE(plain);
  PatchEntry built;
  built.patchfeld = "PF", built.port = "1", built.richtung = "ein", built.ziel = "Z";
  EXPECT_EQ(*plain, built);
  built.rest.extra["farbe"] = "rot";
  EXPECT_EQ(patch_entry_json(built), Json::parse(cases[1].written));
}

TEST(Seldom, CopiesAreIndependentAndCompareByValue) {
  Seldom<std::vector<std::string>> none, a;
  a = std::vector<std::string>{"port", "ziel"};
  Seldom<std::vector<std::string>> b = a, c;
  c = a;
  b->emplace_back("patchfeld");
  EXPECT_FALSE(none);
  EXPECT_EQ(none, Seldom<std::vector<std::string>>{});
  EXPECT_NE(none, a);
  EXPECT_EQ(a, c);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->size(), 2u);
  Seldom<std::vector<std::string>> moved = std::move(b);
  EXPECT_EQ(moved->size(), 3u);
}

// A row stored in an order of its own, or lacking members, keeps that in copies, and a copy changed
// leaves the row it came from as read.
TEST(PatchRows, CopiesKeepTheStoredOrderAndAreIndependent) {
  auto row = patch_entry_from_json(Json::parse(R"({"ziel":"Z","port":"1"})"));
  ASSERT_TRUE(row);
  PatchEntry copy = *row;
  EXPECT_EQ(copy, *row);
  EXPECT_TRUE(copy.rest.lacks("richtung"));
  EXPECT_FALSE(copy.rest.lacks("ziel"));
  copy.rest.order->emplace_back("richtung");
  EXPECT_NE(copy, *row);
  EXPECT_TRUE(row->rest.lacks("richtung"));
  EXPECT_EQ(patch_entry_json(*row), Json::parse(R"({"ziel":"Z","port":"1"})"));
}

}  // namespace
}  // namespace kolvera

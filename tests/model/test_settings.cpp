// The configuration file (what is read from which file, the exact bytes written), the recent-files list
// and its submenu labels, and the theme and language switches.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/files.h"
#include "common/texts.h"
#include "common/theme.h"
#include "model/recent_files.h"
#include "model/settings.h"
#include "model/switches.h"
#include "support/scripted_ports.h"

namespace kolvera {

// A readable dump for failure messages.
[[maybe_unused]] static void PrintTo(const Config& c, std::ostream* os) {
  // Prints one list in brackets with each entry in quotation marks, so an empty entry stays
  // visible: an empty list gives [] and a list of one empty text gives [""].
  auto list = [&](const std::vector<std::string>& v) {
    *os << "[";
    for (std::size_t i = 0; i < v.size(); ++i) *os << (i ? ", " : "") << '"' << v[i] << '"';
    *os << "]";
  };
  *os << "{dark_mode " << c.dark_mode << ", extra_kategorien ";
  list(c.extra_kategorien);
  *os << ", recent_files ";
  list(c.recent_files);
  *os << ", language \"" << c.language << "\", autosave_enabled " << c.autosave_enabled
      << ", autosave_interval " << c.autosave_interval << "}";
}

namespace {

// Returns a new vector each time, since loading appends to the list a test hands over and each
// test needs an unchanged starting point.
std::vector<std::string> builtin_kategorien() {
  return {std::begin(Node::BUILTIN_KATEGORIEN), std::end(Node::BUILTIN_KATEGORIEN)};
}

// The search goes on behind the inserted text, so a replacement that itself contains the pattern
// is not replaced again. The pattern must not be empty, because an empty one is found at every
// position and the loop would not end.
std::string replace_all(std::string s, std::string_view from, const std::string& to) {
  for (auto p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size()))
    s.replace(p, from.size(), to);
  return s;
}

// A settings folder in a temporary folder, with a few project files beside it. "$D" in a file text
// stands for the folder of those project files.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.isValid());
    // The language is state shared by the whole process, so it is set before each test and set
    // back in TearDown; otherwise the German texts expected here would depend on which test ran
    // before.
    set_language("de");
    // Two things in one call: mkpath also makes the parent folder, which the files touched below
    // need, and it leaves a folder that has the name of a project file, for the case in which a
    // recent entry names no file.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(projects() + "/Ordner.kvx")));
    for (const char* name : {"a.kvx", "b.kvx", "c.kvx", "d.kvx", "Müller – Süd.kvx"})
      touch(projects() + "/" + name);
  }
  void TearDown() override { set_language("de"); }

  std::string root() const { return tmp_.path().toStdString(); }
  std::string projects() const { return root() + "/Projekte"; }
  // This folder is not made by SetUp. Tests rely on its absence to see a first start, and
  // write_config makes it when a file is needed.
  std::string config_dir() const { return root() + "/Kolvera"; }
  std::string file(const char* name) const { return projects() + "/" + name; }

  // Opening for writing creates the file, or empties one that exists, and the destructor closes
  // it. The ASSERT macros need a function that returns nothing, and a failure leaves this function
  // alone, not the test that called it.
  static void touch(const std::string& path) {
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  // The folder is made first, since a test may call this before any Settings object exists. "$D"
  // is replaced just before writing because the path of the temporary folder is known at run time
  // only.
  void write_config(const std::string& text) {
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(config_dir())));
    ASSERT_TRUE(
        write_file_atomic(config_dir() + "/kolvera_config.json", replace_all(text, "$D", projects())));
  }
  // A file that cannot be read gives its error in angle brackets instead of stopping the test.
  // Such a text equals no expected content, and the failure message then shows the reason.
  std::string written() const {
    auto bytes = read_file(config_dir() + "/kolvera_config.json");
    return bytes ? *bytes : "<" + bytes.error() + ">";
  }

  // The folder and all that was written into it are removed when this member is destroyed. It
  // stands before the members of derived classes, so they can use its path while they are being
  // initialized.
  QTemporaryDir tmp_;
  // The list shared with Settings: loading appends the categories of the file to it, and saving
  // takes the extra ones from it.
  std::vector<std::string> kategorien_ = builtin_kategorien();
};

// ---------------------------------------------------------------------------------------------------
// Reading

struct ReadCase {
  // Shown by SCOPED_TRACE when a check of this case fails.
  const char* what;
  std::string text;
  Config expected;  // extra_kategorien: the categories appended to the built-in ones
  bool complete;    // the whole file was taken (no bad value stopped the reading)
};

// Starts from a default Config, so a case lists just the values that differ from the first-start
// state, and the comparison still covers all the others.
Config cfg(std::function<void(Config&)> f) {
  Config c;
  f(c);
  return c;
}

// Three kinds of input are told apart. An odd value that can be tolerated, such as the language
// "fr" or the interval -3, is ignored or adjusted and the reading goes on. A value that cannot be
// used, such as the interval "zwölf", stops the reading, but what was taken before it stays. A
// file that is no valid JSON object gives the defaults, even if a usable member stands in front of
// the damage.
TEST_F(SettingsTest, ReadsWhatEachFileHoldsUpToTheFirstBadValue) {
  const std::vector<ReadCase> cases = {
      {"empty object: first-start state", "{}", Config{}, true},
      {"a full file", R"({"dark_mode": false, "extra_kategorien": ["NAS", "Drucker"],
          "recent_files": ["$D/b.kvx", "$D/a.kvx"], "language": "en", "autosave_enabled": true,
          "autosave_interval": 15})",
       cfg([&](Config& c) {
         c.dark_mode = false;
         c.extra_kategorien = {"NAS", "Drucker"};
         // The order of the file is kept, b before a, because the position in the list says how
         // recent an entry is.
         c.recent_files = {file("b.kvx"), file("a.kvx")};
         c.language = "en";
         c.autosave_enabled = true;
         c.autosave_interval = 15;
       }),
       true},
      {"dark_mode true", R"({"dark_mode": true})", Config{}, true},
      {"dark_mode null", R"({"dark_mode": null})", Config{}, true},
      {"dark_mode 0", R"({"dark_mode": 0})", Config{}, true},
      {"dark_mode as text", R"({"dark_mode": "false"})", Config{}, true},
      {"language fr is ignored", R"({"language": "fr"})", Config{}, true},
      {"language of another kind is ignored", R"({"language": 1, "autosave_enabled": true})",
       cfg([](Config& c) { c.autosave_enabled = true; }), true},
      {"interval 0", R"({"autosave_interval": 0})", cfg([](Config& c) { c.autosave_interval = 1; }), true},
      {"interval -3", R"({"autosave_interval": -3})", cfg([](Config& c) { c.autosave_interval = 1; }), true},
      {"interval 7.9 cut", R"({"autosave_interval": 7.9})", cfg([](Config& c) { c.autosave_interval = 7; }),
       true},
      {"interval -0.5 cut then raised", R"({"autosave_interval": -0.5})",
       cfg([](Config& c) { c.autosave_interval = 1; }), true},
      {"interval text of digits", R"({"autosave_interval": "12"})",
       cfg([](Config& c) { c.autosave_interval = 12; }), true},
      {"interval text with sign and blanks", R"({"autosave_interval": " +12 "})",
       cfg([](Config& c) { c.autosave_interval = 12; }), true},
      {"interval 500 has no upper bound", R"({"autosave_interval": 500})",
       cfg([](Config& c) { c.autosave_interval = 500; }), true},
      {"interval true", R"({"autosave_interval": true})", cfg([](Config& c) { c.autosave_interval = 1; }),
       true},
      {"interval of letters stops the reading there",
       R"({"dark_mode": false, "extra_kategorien": ["NAS"], "recent_files": ["$D/a.kvx"], "language": "en",
           "autosave_enabled": true, "autosave_interval": "zwölf"})",
       cfg([&](Config& c) {
         // All members in front of the interval are kept. The interval itself is not set here: the
         // default stays, because "zwölf" is never turned into a number.
         c.dark_mode = false;
         c.extra_kategorien = {"NAS"};
         c.recent_files = {file("a.kvx")};
         c.language = "en";
         c.autosave_enabled = true;
       }),
       false},
      {"interval 7.5 as text is no whole number", R"({"autosave_interval": "7.5"})", Config{}, false},
      {"interval null", R"({"autosave_interval": null})", Config{}, false},
      {"interval beyond 64 bits", R"({"autosave_interval": 1e300})", Config{}, false},
      {"categories as a number: the light theme stays, the rest is not read",
       R"({"dark_mode": false, "extra_kategorien": 3, "recent_files": ["$D/a.kvx"], "language": "en"})",
       cfg([](Config& c) { c.dark_mode = false; }), false},
      {"categories as a text", R"({"extra_kategorien": "NAS", "language": "en"})", Config{}, false},
      {"built-in, repeated and empty categories are added once",
       R"({"extra_kategorien": ["NAS", "Switch", "NAS", "", "Drucker"]})", cfg([](Config& c) {
         // Of the five entries "Switch" is dropped as built-in, the second "NAS" as repeated and
         // "" as empty, which leaves two. None of these stops the reading.
         c.extra_kategorien = {"NAS", "Drucker"};
       }),
       true},
      {"a category that is not a text stops after the ones before it",
       R"({"extra_kategorien": ["NAS", 7, "Drucker"], "language": "en"})",
       cfg([](Config& c) { c.extra_kategorien = {"NAS"}; }), false},
      {"four existing recent files and a missing one: the first three existing",
       R"({"recent_files": ["$D/a.kvx", "$D/weg.kvx", "$D/b.kvx", "$D/c.kvx", "$D/d.kvx"]})",
       cfg([&](Config& c) {
         // The missing weg.kvx is skipped before the limit of three is applied. Otherwise it would
         // use up a place and c.kvx would be lost; d.kvx is the fourth that exists and falls away.
         c.recent_files = {file("a.kvx"), file("b.kvx"), file("c.kvx")};
       }),
       true},
      {"recent entries naming a folder, a number or nothing are skipped",
       R"({"recent_files": ["$D/Ordner.kvx", 5, null, "", "$D/Müller – Süd.kvx"], "language": "en"})",
       cfg([&](Config& c) {
         // Ordner.kvx exists but is a folder, so existence alone is not enough. Entries of another
         // kind are skipped here, unlike in the category list, where a number stops the reading;
         // the language behind them is still taken.
         c.recent_files = {file("Müller – Süd.kvx")};
         c.language = "en";
       }),
       true},
      {"recent paths are taken as written", R"({"recent_files": ["$D/./a.kvx"]})",
       cfg([&](Config& c) { c.recent_files = {projects() + "/./a.kvx"}; }), true},
      {"recent files as a text", R"({"recent_files": "$D/a.kvx", "language": "en"})", Config{}, false},
      {"autosave switch of another kind stops there", R"({"autosave_enabled": 1, "autosave_interval": 9})",
       Config{}, false},
      {"a key given twice: the last one counts", R"({"language": "en", "language": "de"})", Config{}, true},
      {"byte-order mark", "\xEF\xBB\xBF{\"dark_mode\": false}", Config{}, false},
      {"malformed JSON", R"({"dark_mode": false, "language": "en")", Config{}, false},
      {"not UTF-8", "{\"extra_kategorien\": [\"B\xFCro\"]}", Config{}, false},
      {"top level is a list", R"([{"dark_mode": false}])", Config{}, false},
      {"empty file", "", Config{}, false},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The load of the round before may have switched the language to English and appended
    // categories, so both are put back; without this a case would see what an earlier one left
    // behind.
    set_language("de");
    kategorien_ = builtin_kategorien();
    write_config(c.text);
    Settings s(config_dir(), kategorien_);
    // The status says whether the whole file was taken. The values are checked in either case,
    // because a load that stopped early still leaves a usable state.
    const Status st = s.load();
    EXPECT_EQ(st.ok(), c.complete) << st.error;
    EXPECT_EQ(s.values(), c.expected);
    // The list must hold the built-in categories first and the accepted ones from the file behind
    // them, in file order.
    std::vector<std::string> want_kategorien = builtin_kategorien();
    want_kategorien.insert(want_kategorien.end(), c.expected.extra_kategorien.begin(),
                           c.expected.extra_kategorien.end());
    EXPECT_EQ(kategorien_, want_kategorien);
    // Loading does more than fill the values: it also switches the language of the running
    // program.
    EXPECT_EQ(language(), c.expected.language);
  }
}

// Three ways in which there is nothing to read, each in its own block so that a new Settings
// object starts from the defaults. None of them may change the values or the shared category list.
TEST_F(SettingsTest, MissingOrUnreadableFileGivesTheFirstStartState) {
  {
    // SetUp makes no settings folder, so the load finds neither folder nor file. It reports
    // failure, which is the normal result of a first start, and creates the folder so that a later
    // save has a place to write to.
    Settings s(config_dir(), kategorien_);
    EXPECT_FALSE(s.load().ok());  // first start: no file yet, the folder is made
    EXPECT_EQ(s.values(), Config{});
    EXPECT_TRUE(QDir(QString::fromStdString(config_dir())).exists());
  }
  {
    // Running as any user, a folder in the file's place is what cannot be read.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(config_dir() + "/kolvera_config.json")));
    Settings s(config_dir(), kategorien_);
    EXPECT_FALSE(s.load().ok());
    EXPECT_EQ(s.values(), Config{});
    EXPECT_FALSE(s.save().ok());  // and cannot be replaced: reported, never thrown
  }
  {
    // A file where the settings folder should be.
    touch(root() + "/blocked");
    // The path exists but is a file, so neither the folder nor anything in it can be made. Loading
    // and saving both report this through their status.
    Settings s(root() + "/blocked", kategorien_);
    EXPECT_FALSE(s.load().ok());
    EXPECT_EQ(s.values(), Config{});
    s.values().dark_mode = false;
    EXPECT_FALSE(s.save().ok());
    EXPECT_FALSE(s.values().dark_mode);  // the settings stay in memory for the next try
  }
  // The three objects above shared this list, so one check at the end covers all the loads.
  EXPECT_EQ(kategorien_, builtin_kategorien());
}

// ---------------------------------------------------------------------------------------------------
// Writing

TEST_F(SettingsTest, WritesTheExactTextForm) {
  // The defaults fix the layout: lines end in CR LF, members are indented by two blanks, an empty
  // list stays on one line, and nothing follows the closing brace.
  Config c;
  EXPECT_EQ(config_text(c),
            "{\r\n"
            "  \"dark_mode\": true,\r\n"
            "  \"extra_kategorien\": [],\r\n"
            "  \"recent_files\": [],\r\n"
            "  \"language\": \"de\",\r\n"
            "  \"autosave_enabled\": false,\r\n"
            "  \"autosave_interval\": 5\r\n"
            "}");

  c.dark_mode = false;
  c.extra_kategorien = {"NAS", "Büro \"Süd\" 🔒"};
  // Four paths go in and three are written, so the limit also holds for a list that was filled
  // without push_recent.
  c.recent_files = {"/p/Müller – Süd.kvx", "/p/b.kvx", "/p/c.kvx", "/p/d.kvx"};
  c.language = "en";
  c.autosave_enabled = true;
  c.autosave_interval = 60;
  EXPECT_EQ(config_text(c),
            "{\r\n"
            "  \"dark_mode\": false,\r\n"
            "  \"extra_kategorien\": [\r\n"
            "    \"NAS\",\r\n"
            "    \"Büro \\\"Süd\\\" 🔒\"\r\n"
            "  ],\r\n"
            "  \"recent_files\": [\r\n"
            "    \"/p/Müller – Süd.kvx\",\r\n"
            "    \"/p/b.kvx\",\r\n"
            "    \"/p/c.kvx\"\r\n"
            "  ],\r\n"
            "  \"language\": \"en\",\r\n"
            "  \"autosave_enabled\": true,\r\n"
            "  \"autosave_interval\": 60\r\n"
            "}");
}

TEST_F(SettingsTest, SaveWritesTheWholeCurrentStateAndReadsBackTheSame) {
  // Added to the shared list, not to extra_kategorien. Saving has to find out for itself which
  // entries go beyond the built-in ones.
  kategorien_.push_back("NAS");
  kategorien_.push_back("Drucker – 2. OG");
  Settings s(config_dir(), kategorien_);
  s.values().dark_mode = false;
  // Both files were made in SetUp. Loading skips paths that do not exist, so invented names would
  // be lost on the way back and the comparison below would fail.
  s.values().recent_files = {file("Müller – Süd.kvx"), file("a.kvx")};
  s.values().language = "en";
  s.values().autosave_enabled = true;
  s.values().autosave_interval = 500;
  ASSERT_TRUE(s.save().ok());
  // The save also updates the values in memory; that is why they can be compared directly with the
  // text in the file and with what is read back.
  EXPECT_EQ(s.values().extra_kategorien, (std::vector<std::string>{"NAS", "Drucker – 2. OG"}));
  EXPECT_EQ(written(), config_text(s.values()));

  // Loaded into a new list. In the first one the two categories are already present, and the load
  // could not show that it adds them.
  std::vector<std::string> fresh = builtin_kategorien();
  Settings again(config_dir(), fresh);
  ASSERT_TRUE(again.load().ok());
  EXPECT_EQ(again.values(), s.values());
  EXPECT_EQ(fresh, kategorien_);
}

// A file with very many categories, some given twice or built in: each is taken once, in file order,
// and the load stays linear (a search through the whole list per entry took minutes here).
TEST_F(SettingsTest, ManyCategoriesLoadOnceEachInFileOrder) {
  constexpr int kCount = 200000;
  std::string text = "{\"extra_kategorien\": [";
  std::vector<std::string> expected = builtin_kategorien();
  for (int i = 0; i < kCount; ++i) {
    const std::string name = "K" + std::to_string(i);
    text += "\"" + name + "\", ";
    expected.push_back(name);
    // Happens at 0, 1000 and so on up to 199000, so 200 times. Each time a repeated category, a
    // built-in one and an empty one are mixed in; none is added to the expected list, since all
    // three have to be dropped.
    if (i % 1000 == 0) text += "\"K0\", \"" + expected.front() + "\", \"\", ";
  }
  // The repeated "K1" also completes the list: each entry before it ends in a comma, which must
  // not stand in front of the closing bracket.
  text += "\"K1\"]}";
  write_config(text);
  Settings s(config_dir(), kategorien_);
  ASSERT_TRUE(s.load().ok());
  EXPECT_EQ(kategorien_, expected);
  EXPECT_EQ(s.values().extra_kategorien.size(), static_cast<std::size_t>(kCount));
}

TEST_F(SettingsTest, AnUnknownLanguageIsWrittenBackAsGerman) {
  write_config(R"({"dark_mode": false, "language": "fr"})");
  Settings s(config_dir(), kategorien_);
  // The load succeeds because an unknown language is ignored, not treated as a bad value. The
  // setting stays at the default "de", and this is what the save then puts in place of "fr".
  ASSERT_TRUE(s.load().ok());
  ASSERT_TRUE(s.save().ok());
  EXPECT_NE(written().find("\"language\": \"de\""), std::string::npos) << written();
  EXPECT_NE(written().find("\"dark_mode\": false"), std::string::npos) << written();
}

// ---------------------------------------------------------------------------------------------------
// Recent files

TEST(RecentFiles, NewestFirstAtMostThreeWithoutDuplicates) {
  std::vector<std::string> list;
  push_recent(list, "/p/a.kvx");
  push_recent(list, "/p/b.kvx");
  push_recent(list, "/p/c.kvx");
  EXPECT_EQ(list, (std::vector<std::string>{"/p/c.kvx", "/p/b.kvx", "/p/a.kvx"}));

  // Before this the order is c, b, a. Taking b out and putting it in front gives b, c, a, with the
  // same length.
  push_recent(list, "/p/b.kvx");  // opening the second moves it to the front; the third stays third
  EXPECT_EQ(list, (std::vector<std::string>{"/p/b.kvx", "/p/c.kvx", "/p/a.kvx"}));

  // A fourth path pushes out the last entry, a.kvx, which was opened longest ago.
  push_recent(list, "/p/d.kvx");
  EXPECT_EQ(list, (std::vector<std::string>{"/p/d.kvx", "/p/b.kvx", "/p/c.kvx"}));

  // An empty path is ignored. The check relies on the list being full: three entries before and
  // three after.
  push_recent(list, "");
  EXPECT_EQ(list.size(), 3u);
}

TEST(RecentFiles, PathsAreMadeAbsoluteAndCleanAndComparedExactly) {
  std::vector<std::string> list;
  // The double slash, the "." and the pair "alt/.." are all taken out before the path is stored,
  // so different spellings of one path lead to one entry.
  push_recent(list, "/p//Projekte/./alt/../Plan.kvx");
  EXPECT_EQ(list, (std::vector<std::string>{"/p/Projekte/Plan.kvx"}));
  push_recent(list, "/p/Projekte/Plan.kvx");
  EXPECT_EQ(list.size(), 1u);

  push_recent(list, "/p/Projekte/plan.kvx");  // another file here: letter case counts
  EXPECT_EQ(list.size(), 2u);

  // "ü" precomposed and as "u" + combining diaeresis are two different names on this file system.
  list.clear();
  push_recent(list, "/p/M\xC3\xBCller.kvx");
  push_recent(list, "/p/Mu\xCC\x88ller.kvx");
  // The first spelling is pushed again and moves to the front. Two entries remain, which shows
  // that the spellings are neither merged nor rewritten to a common form.
  push_recent(list, "/p/M\xC3\xBCller.kvx");
  EXPECT_EQ(list, (std::vector<std::string>{"/p/M\xC3\xBCller.kvx", "/p/Mu\xCC\x88ller.kvx"}));

  list.clear();
  // A relative path is completed with the current folder. The expected text is worked out the same
  // way, since that folder depends on where the tests are started.
  push_recent(list, "rel/Plan.kvx");
  EXPECT_EQ(list,
            (std::vector<std::string>{QDir::cleanPath(QDir::currentPath() + "/rel/Plan.kvx").toStdString()}));
}

TEST(RecentFiles, ForgetDropsEveryEqualEntry) {
  // Built by hand, because push_recent would not leave the same path in the list twice.
  std::vector<std::string> list = {"/p/a.kvx", "/p/b.kvx", "/p/a.kvx"};
  EXPECT_TRUE(forget_recent(list, "/p/a.kvx"));
  EXPECT_EQ(list, (std::vector<std::string>{"/p/b.kvx"}));
  // The result tells whether anything was removed. "A.kvx" differs from "a.kvx" in letter case
  // alone, and nothing goes.
  EXPECT_FALSE(forget_recent(list, "/p/A.kvx"));
}

// A label holds the number, the file name and, in brackets, the name of the folder directly around
// it, without the rest of the path. For a file in the root folder, or a bare name, the brackets
// stay empty. Doubled slashes do not count as an empty folder name.
TEST(RecentFiles, MenuLabels) {
  struct Case {
    std::size_t number;
    std::string path;
    std::string label;
  };
  const Case cases[] = {
      {1, "/home/u/Projekte/plan.kvx", "1.  plan.kvx  [Projekte]"},
      {2, "/home/jürgen/Büro – Süd/Plan Ä 🔒.kvx", "2.  Plan Ä 🔒.kvx  [Büro – Süd]"},
      {3, "/plan.kvx", "3.  plan.kvx  []"},
      {1, "plan.kvx", "1.  plan.kvx  []"},
      {2, "/a//Kunde//plan.kvx", "2.  plan.kvx  [Kunde]"},
      {3, "/a/Kunde A\\B/x.kvx", "3.  x.kvx  [Kunde A\\B]"},  // a backslash is part of a name here
  };
  for (const Case& c : cases) EXPECT_EQ(recent_label(c.number, c.path), c.label) << c.path;
}

TEST(RecentFiles, MenuEntries) {
  // This test does not use the fixture, so it sets the language itself and goes back to German
  // after the English check.
  set_language("de");
  // An empty list does not give an empty menu: there is one placeholder entry without a path,
  // whose last field is false, while that of real entries is true.
  EXPECT_EQ(recent_menu_entries({}), (std::vector<RecentMenuEntry>{{"(keine)", "", false}}));
  set_language("en");
  EXPECT_EQ(recent_menu_entries({}), (std::vector<RecentMenuEntry>{{"(none)", "", false}}));
  set_language("de");
  EXPECT_EQ(recent_menu_entries({"/p/Ä/b.kvx", "/p/c.kvx"}),
            (std::vector<RecentMenuEntry>{{"1.  b.kvx  [Ä]", "/p/Ä/b.kvx", true},
                                          {"2.  c.kvx  [p]", "/p/c.kvx", true}}));
  EXPECT_EQ(recent_missing_text("/p/weg.kvx"), "Datei nicht mehr vorhanden:\n/p/weg.kvx");
}

TEST_F(SettingsTest, PushAndForgetWriteTheFile) {
  Settings s(config_dir(), kategorien_);
  s.push_recent(file("a.kvx"));
  // The "/./" is cleaned away when a path is pushed, whereas a path loaded from the file stays as
  // written there.
  s.push_recent(projects() + "/./b.kvx");
  EXPECT_EQ(s.values().recent_files, (std::vector<std::string>{file("b.kvx"), file("a.kvx")}));
  // No save is called in this test; pushing and forgetting each write the file themselves.
  EXPECT_EQ(written(), config_text(s.values()));

  s.forget_recent(file("b.kvx"));
  EXPECT_EQ(s.values().recent_files, (std::vector<std::string>{file("a.kvx")}));
  EXPECT_EQ(written(), config_text(s.values()));
}

// ---------------------------------------------------------------------------------------------------
// Theme switch

TEST_F(SettingsTest, ThemeSwitchFlipsColoursAndButtonAndWritesEachFlip) {
  Settings s(config_dir(), kategorien_);
  // The button names the theme it leads to, not the current one: in dark mode it offers "Hell".
  EXPECT_EQ(T(theme_button_key(true)), "☀ Hell");
  EXPECT_EQ(T(theme_button_key(false)), "🌙 Dunkel");

  // Dark is the default, so the first flip gives light. The returned colours and button text must
  // already belong to the new mode, and the file must hold it without a separate save.
  ThemeSwitch first = toggle_theme(s);
  EXPECT_FALSE(s.values().dark_mode);
  EXPECT_EQ(first.colors, LIGHT_THEME);
  EXPECT_EQ(first.button_text, "🌙 Dunkel");
  EXPECT_NE(written().find("\"dark_mode\": false"), std::string::npos);

  // A second flip leads back to the start, which shows that the new state is worked out from the
  // current one.
  ThemeSwitch second = toggle_theme(s);
  EXPECT_TRUE(s.values().dark_mode);
  EXPECT_EQ(second.colors, DARK_THEME);
  EXPECT_EQ(second.button_text, "☀ Hell");
  EXPECT_EQ(written(), config_text(s.values()));
}

// ---------------------------------------------------------------------------------------------------
// Language switch

// Records what the configuration file held at the moment of the restart.
class FakeRestarter : public Restarter {
 public:
  explicit FakeRestarter(std::function<std::string()> file) : file_(std::move(file)) {}
  // Set to false before the switch is run to act out a restart that fails.
  bool succeed = true;
  int calls = 0;
  std::string file_at_restart;
  // The file is read during the call itself. Afterwards it may have been written again, as happens
  // when a failed restart puts the language back, and the state that a new process would have seen
  // would be gone.
  bool restart_detached() override {
    ++calls;
    file_at_restart = file_();
    return succeed;
  }

 private:
  std::function<std::string()> file_;
};

class LanguageSwitchTest : public SettingsTest {
 protected:
  // The base version has to run first, as it sets the language and makes the files. The theme is
  // then changed in memory without saving, so that finding it in the file later proves that the
  // switch wrote the whole state and not just the language.
  void SetUp() override {
    SettingsTest::SetUp();
    settings_.values().dark_mode = false;
    boxes_.yes_no_default = true;
  }
  // Runs the switch with two counting callbacks: the guard, which may refuse to give up the open
  // project, and the one that closes the window. Both counters add up over several runs within one
  // test.
  LanguageSwitchOutcome run(bool guard_allows = true) {
    return switch_language(
        settings_, boxes_, restarter_,
        [&] {
          ++guard_calls_;
          return guard_allows;
        },
        [&] { ++closed_; });
  }

  // The folder name and the list come from the base class, which is fully built before this
  // member, so using them here is in order. The list is shared with the settings and lives longer
  // than they do.
  Settings settings_{config_dir(), kategorien_};
  kolvera::testing::ScriptedBoxes boxes_;
  // The reader is called at the moment of the restart, not here, where no file exists yet.
  FakeRestarter restarter_{[this] { return written(); }};
  int guard_calls_ = 0;
  int closed_ = 0;
};

TEST_F(LanguageSwitchTest, YesWritesTheNewLanguageBeforeTheRestartThenClosesTheWindow) {
  EXPECT_EQ(run(), LanguageSwitchOutcome::restarted);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(
      boxes_.shown[0].line(),
      "yes_no|Sprache ändern|Die Sprache wird auf Englisch umgestellt.\nKolvera wird jetzt neu gestartet."
      "\n\nFortfahren?");
  // The guard is asked once, the restart is tried once and the window is closed once; a second
  // restart would start the program twice.
  EXPECT_EQ(guard_calls_, 1);
  EXPECT_EQ(restarter_.calls, 1);
  // The new process takes its language from this file, so the change has to be on disk before the
  // restart. The light theme beside it comes from memory, where SetUp put it.
  EXPECT_NE(restarter_.file_at_restart.find("\"language\": \"en\""), std::string::npos);
  EXPECT_NE(restarter_.file_at_restart.find("\"dark_mode\": false"), std::string::npos);
  EXPECT_EQ(closed_, 1);
  EXPECT_EQ(settings_.values().language, "en");
  EXPECT_EQ(language(), "en");
}

TEST_F(LanguageSwitchTest, FromEnglishTheQuestionIsEnglishWithTheGermanFortfahren) {
  // The stored setting and the active language are two separate states and have to agree before
  // the switch: the texts of the question follow one, and the file gets the other.
  settings_.values().language = "en";
  set_language("en");
  EXPECT_EQ(run(), LanguageSwitchOutcome::restarted);
  EXPECT_EQ(
      boxes_.shown.at(0).line(),
      "yes_no|Change language|Language will be set to German.\nKolvera will restart now.\n\nFortfahren?");
  EXPECT_NE(restarter_.file_at_restart.find("\"language\": \"de\""), std::string::npos);
  EXPECT_EQ(language(), "de");
}

TEST_F(LanguageSwitchTest, NoOrACancelledGuardChangesNothing) {
  // "No" ends the switch before the guard is asked, so somebody who declines is not bothered about
  // the open project as well.
  boxes_.yes_no_default = false;
  EXPECT_EQ(run(), LanguageSwitchOutcome::declined);
  EXPECT_EQ(guard_calls_, 0);

  boxes_.yes_no_default = true;
  // Now the question is accepted but the guard refuses. Its counter is 1 after both runs, since
  // the first never reached it.
  EXPECT_EQ(run(false), LanguageSwitchOutcome::kept_project);
  EXPECT_EQ(guard_calls_, 1);

  // These checks cover both runs together: no restart, no closed window, and the language
  // unchanged both in the settings and in the running program.
  EXPECT_EQ(restarter_.calls, 0);
  EXPECT_EQ(closed_, 0);
  EXPECT_EQ(settings_.values().language, "de");
  EXPECT_EQ(language(), "de");
  EXPECT_FALSE(QFile::exists(QString::fromStdString(settings_.path())));  // the file was not touched
}

TEST_F(LanguageSwitchTest, AFailedRestartIsReportedAndTheLanguagePutBack) {
  restarter_.succeed = false;
  EXPECT_EQ(run(), LanguageSwitchOutcome::restart_failed);
  EXPECT_EQ(restarter_.calls, 1);
  EXPECT_EQ(closed_, 0);
  // The question is the first box shown, so the error is looked for at the end of the list.
  EXPECT_EQ(boxes_.shown.back().line(), "error|Fehler|" + std::string(RESTART_FAILED_TEXT));
  EXPECT_EQ(settings_.values().language, "de");
  EXPECT_EQ(language(), "de");
  // The file held "en" when the restart was tried, so it has to be written a second time. Putting
  // the language back in memory alone would bring up English at the next start.
  EXPECT_NE(written().find("\"language\": \"de\""), std::string::npos) << written();
}

TEST_F(LanguageSwitchTest, AConfigurationThatCannotBeWrittenStopsTheRestart) {
  // The new process would start in the old language: it is not started at all.
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(settings_.path())));
  EXPECT_EQ(run(), LanguageSwitchOutcome::not_saved);
  EXPECT_EQ(restarter_.calls, 0);
  EXPECT_EQ(closed_, 0);
  // The question and one error box; without a saved file the switch goes no further.
  ASSERT_EQ(boxes_.shown.size(), 2u);
  // Searching backwards from position 0 can match at the very start alone, so this checks the
  // beginning of the line and leaves open what follows the fixed text.
  EXPECT_EQ(boxes_.shown[1].line().rfind("error|Fehler|" + std::string(RESTART_NOT_SAVED_TEXT), 0), 0u)
      << boxes_.shown[1].line();
  // The language had to be changed before the save was tried, so after the failure it must be
  // taken back in the settings and in the running program.
  EXPECT_EQ(settings_.values().language, "de");
  EXPECT_EQ(language(), "de");
}

}  // namespace
}  // namespace kolvera

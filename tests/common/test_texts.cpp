/*
 * Checks the two language tables as data (keys, counts, placeholders, exact wording) and then the
 * path from a key to a shown text through T and format_text. The table tests ask text_de and
 * text_en directly, so the chosen language plays no part in them. The chosen language is state of
 * the whole process, so the tests that switch it run on TextsTest, which saves and restores it.
 * Adding or removing a key also means changing the counts kept here.
 */
#include "common/texts.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/numbers.h"

namespace kolvera {
namespace {

// Every test leaves the process language as it found it.
class TextsTest : public ::testing::Test {
 protected:
  // Saved before the body can switch it. TearDown also runs after a failed ASSERT in the body, so
  // a failing test does not pass its language on to the next one.
  void SetUp() override { saved_ = language(); }
  void TearDown() override { set_language(saved_); }

 private:
  std::string saved_;
};

// Lists the placeholders in order of appearance, so comparing two lists checks kind, number and
// order at once: "{} von {:.0f}" gives "{}", "{:.0f}". Any other opening brace fails the calling
// test but does not stop it.
std::vector<std::string> placeholders(std::string_view text) {
  std::vector<std::string> found;
  // The search goes on one character past the brace, not past the whole placeholder. That is
  // enough, since neither form has a second opening brace.
  for (std::size_t at = text.find('{'); at != std::string_view::npos; at = text.find('{', at + 1)) {
    // substr shortens itself at the end of the text, so a lone "{" as last character is compared
    // as "{" and reported as stray.
    if (text.substr(at, 2) == "{}")
      found.emplace_back("{}");
    else if (text.substr(at, 6) == "{:.0f}")
      found.emplace_back("{:.0f}");
    else
      ADD_FAILURE() << "stray brace in \"" << text << "\"";
  }
  return found;
}

TEST(TextTables, KeysAreUniqueWellFormedAndGroupedByArea) {
  std::set<std::string_view> seen;
  std::map<std::string, int> per_area;
  for (std::string_view key : all_text_keys()) {
    EXPECT_TRUE(seen.insert(key).second) << "duplicate key " << key;
    // The cast is needed because islower is undefined for negative char values. Digits, capitals
    // and hyphens in a key fail here.
    for (char c : key) EXPECT_TRUE(std::islower(static_cast<unsigned char>(c)) || c == '_') << key;
    // The area is what stands before the first underscore: "btn_save" counts for "btn". A key
    // without an underscore is its own area, as substr then takes the whole key.
    ++per_area[std::string(key.substr(0, key.find('_')))];
  }
  // The counts add up to the total of 339 checked below, so a new key needs both its area and the
  // total raised.
  const std::map<std::string, int> expected = {
      {"app", 2},  {"m", 32},     {"tb", 25},  {"tip", 12},   {"panel", 4}, {"rp", 4},       {"status", 41},
      {"lock", 1}, {"unlock", 2}, {"dlg", 24}, {"btn", 4},    {"close", 2}, {"autosave", 5}, {"nd", 23},
      {"cd", 8},   {"pd", 9},     {"zd", 3},   {"img", 4},    {"color", 2}, {"lib", 16},     {"kat", 4},
      {"vw", 7},   {"msg", 3},    {"kp", 12},  {"stats", 11}, {"cl", 4},    {"log", 7},      {"pdf", 24},
      {"upd", 34}, {"about", 9},  {"xlsx", 1},
  };
  EXPECT_EQ(per_area, expected);
  EXPECT_EQ(seen.size(), 339u);
  // A text added to one table but not to the list of keys makes that table's size differ here.
  EXPECT_EQ(LANG_DE.size(), seen.size());
  EXPECT_EQ(LANG_EN.size(), seen.size());
}

TEST(TextTables, BothLanguagesHaveEveryKeyWithTextAndTheSamePlaceholders) {
  for (std::string_view key : all_text_keys()) {
    const auto de = text_de(key);
    const auto en = text_en(key);
    // Must be an ASSERT: both values are dereferenced in the next lines.
    ASSERT_TRUE(de && en) << key;
    EXPECT_FALSE(de->empty()) << key;
    EXPECT_FALSE(en->empty()) << key;
    // Arguments are filled by position, so a translation may not swap "{}" and "{:.0f}". Two
    // swapped "{}" look the same here and go unnoticed.
    EXPECT_EQ(placeholders(*de), placeholders(*en)) << key;
  }
  EXPECT_FALSE(text_de("no_such_key"));
  EXPECT_FALSE(text_en("no_such_key"));
}

// Texts whose exact form matters beyond one screen: blanks, line breaks, emoji, shared texts.
TEST(TextTables, TextsKeepTheirExactForm) {
  const struct {
    std::string_view key, de, en;
  } cases[] = {
      {"btn_save", "  Speichern  ", "  Save  "},
      {"btn_close", "  Schließen  ", "  Close  "},
      {"panel_cables", " Kabeltypen ", " Cable types "},
      {"nd_patch_title", " Patchfeld-Belegung (optional) ", " Patch panel (optional) "},
      {"stats_patch_an", "  davon ankommend (AN)", "  thereof incoming (IN)"},
      {"stats_patch_ab", "  davon abgehend (AB)", "  thereof outgoing (OUT)"},
      {"close_warn_msg", "Es gibt ungespeicherte Änderungen.\nJetzt speichern?",
       "There are unsaved changes.\nSave now?"},
      {"m_language", "Sprache: Deutsch → English", "Language: English → Deutsch"},
      {"tb_theme_dark", "☀ Hell", "☀ Light"},
      {"tb_theme_light", "🌙 Dunkel", "🌙 Dark"},
      {"rp_no_data", "(No project data – ✏ to edit)", "(No project data – ✏ to edit)"},
      {"panel_no_project", "(Keine Projektdaten – ✏ zum Bearbeiten)", "(No project data – ✏ to edit)"},
      {"status_copied", "'{}' kopiert  –  Ctrl+V zum Einfügen", "'{}' copied  –  Ctrl+V to paste"},
      {"vw_new", "＋ Neue Vorlage", "＋ New template"},
      {"upd_downloading", "Update wird heruntergeladen …", "Downloading update …"},
      {"m_help", "Hilfe", "Help"},
      {"nd_patch_an", "ankommend", "incoming"},
      {"upd_download_progress", "{:.0f} %", "{:.0f} %"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text_de(c.key), c.de) << c.key;
    EXPECT_EQ(text_en(c.key), c.en) << c.key;
  }
}

TEST_F(TextsTest, OnlyExactlyEnSelectsEnglish) {
  const struct {
    std::string_view lang, m_file;
  } cases[] = {{"en", "File"},  {"de", "Datei"}, {"EN", "Datei"},
               {"fr", "Datei"}, {"", "Datei"},   {"en ", "Datei"}};
  for (const auto& c : cases) {
    set_language(c.lang);
    // The name is kept as given even where it selects German: after "fr", language() says "fr"
    // while T("m_file") gives "Datei".
    EXPECT_EQ(language(), c.lang);
    EXPECT_EQ(T("m_file"), c.m_file) << "language \"" << c.lang << "\"";
  }
}

TEST_F(TextsTest, UnknownKeyComesBackAsItselfAndIsFormattedLikeAText) {
  for (std::string_view lang : {"de", "en"}) {
    set_language(lang);
    EXPECT_EQ(T("no_such_key"), "no_such_key");
    EXPECT_EQ(T("count_{}"), "count_{}");
    // With an argument the unknown key itself serves as the pattern, so 7 lands in its braces.
    EXPECT_EQ(T("count_{}", 7), "count_7");
  }
}

TEST_F(TextsTest, PlaceholdersAreFilledOnlyWhenArgumentsAreGiven) {
  set_language("de");
  EXPECT_EQ(T("status_saved"), "Gespeichert: {}");
  EXPECT_EQ(T("status_saved", "/home/a/Plan.kvx"), "Gespeichert: /home/a/Plan.kvx");
  EXPECT_EQ(T("status_conn_saved", "Switch", "Router"), "Verbindung Switch ↔ Router gespeichert.");
  EXPECT_EQ(T("kp_count", 1, 2), "1 Verbindung");  // extra arguments are ignored
  EXPECT_EQ(T("upd_download_progress"), "{:.0f} %");
  set_language("en");
  EXPECT_EQ(T("status_saved", std::string("/tmp/x y.kvx")), "Saved: /tmp/x y.kvx");
  EXPECT_EQ(T("upd_available_msg", "6.1", "6.0"), "Kolvera 6.1 is available.\nCurrent version: 6.0");
}

TEST(TextFormat, ArgumentsAreShownByKind) {
  const struct {
    std::string_view pattern;
    // The kind of the argument decides the form under "{}": a double or Num::real keeps its
    // decimal place ("40.0"), an integer or Num::integer has none ("40").
    TextArg arg;
    std::string_view expected;
  } cases[] = {
      {"{}", TextArg(2.5), "2.5"},
      {"{}", TextArg(40.0), "40.0"},
      {"{}", TextArg(1e-05), "1e-05"},
      {"{}", TextArg(-3), "-3"},
      {"{}", TextArg(std::size_t{12}), "12"},
      {"{}", TextArg(Num::integer(40)), "40"},
      {"{}", TextArg(Num::real(40)), "40.0"},
      {"{}", TextArg(std::string_view("ä ✏")), "ä ✏"},
      // "{:.0f}" rounds halves to the even neighbour, never by the locale.
      {"{:.0f} %", TextArg(12.5), "12 %"},
      {"{:.0f} %", TextArg(13.5), "14 %"},
      {"{:.0f} %", TextArg(0.5), "0 %"},
      {"{:.0f} %", TextArg(99.6), "100 %"},
      {"{:.0f} %", TextArg(37), "37 %"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_text(c.pattern, {c.arg}), c.expected) << c.pattern;
}

TEST_F(TextsTest, FetchingFirstAndFillingLaterGivesTheSameText) {
  set_language("en");
  // T without arguments leaves "{:.0f} %" unfilled, which is what lets a caller fetch the text
  // once and fill it repeatedly.
  EXPECT_EQ(format_text(T("upd_download_progress"), {12.5}), T("upd_download_progress", 12.5));
  EXPECT_EQ(T("upd_download_progress", 12.5), "12 %");
  EXPECT_EQ(T("upd_download_progress", 13.5), "14 %");
  EXPECT_EQ(format_text(T("upd_uptodate_msg"), {"6.0"}), "Kolvera 6.0 is already the latest version.");
}

}  // namespace
}  // namespace kolvera

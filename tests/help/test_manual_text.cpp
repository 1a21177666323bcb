/*
 * Checks the manual text in German and English: that both languages have parallel sections and key
 * rows, that one section ends in links to the storage folders, and that the icon library section
 * quotes the window's own tab captions. The tests reach single sections by a fixed index, such as
 * 3 for the icon library and 17 for the export section, so inserting or moving a section changes
 * what they look at. kinds() reduces a section to a string of line types, which lets the tests
 * compare layout without comparing wording.
 */
#include "help/manual_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/texts.h"

namespace kolvera {
namespace {

using Kind = ManualLine::Kind;

// Gives one letter per line in order: N for a note, K for a key row, L for anything else. Two
// notes followed by a link read "NNL".
std::string kinds(const ManualSection& s) {
  std::string k;
  for (const ManualLine& l : s.lines) k += l.kind == Kind::note ? 'N' : l.kind == Kind::key ? 'K' : 'L';
  return k;
}

TEST(ManualText, BothLanguagesHaveTheSameSectionsAndKeyRows) {
  const auto de = manual_sections("de");
  const auto en = manual_sections("en");
  ASSERT_EQ(de.size(), 28u);
  ASSERT_EQ(en.size(), 28u);
  EXPECT_EQ(de.front().heading, "GRUNDLAGEN");
  EXPECT_EQ(en.front().heading, "BASICS");
  EXPECT_EQ(de.back().heading, "TASTENKÜRZEL");
  EXPECT_EQ(en.back().heading, "KEYBOARD SHORTCUTS");
  // Any language but exactly "en" reads German.
  EXPECT_EQ(manual_sections("EN").data(), de.data());
  EXPECT_EQ(manual_sections("").data(), de.data());

  int de_keys = 0, en_keys = 0;
  for (std::size_t i = 0; i < de.size(); ++i) {
    SCOPED_TRACE(std::string(de[i].heading));
    // Only the first, fourth and fifth sections wrap their notes into a different number of lines.
    if (i == 0 || i == 3 || i == 4) {
      // With different line counts the layouts cannot be compared, so German must have no key row
      // here. English is covered by the comparison of ops below, which then expects an empty list.
      EXPECT_EQ(kinds(de[i]).find('K'), std::string::npos);
    } else {
      EXPECT_EQ(kinds(de[i]), kinds(en[i]));
    }
    std::vector<std::string_view> de_ops, en_ops;
    for (const ManualLine& l : de[i].lines) {
      if (l.kind == Kind::key) ++de_keys, de_ops.push_back(l.ops);
      // A note may be empty because it serves as a blank line; the other kinds need a text.
      EXPECT_FALSE(l.kind != Kind::note && l.text.empty());
    }
    for (const ManualLine& l : en[i].lines) {
      if (l.kind == Kind::key) ++en_keys, en_ops.push_back(l.ops);
    }
    EXPECT_EQ(de_ops, en_ops);  // corresponding rows name the same commands
  }
  EXPECT_EQ(de_keys, 45);
  EXPECT_EQ(en_keys, 45);
  EXPECT_EQ(kinds(de[0]), "NNNN");
  EXPECT_EQ(kinds(en[0]), "NNN");
  EXPECT_EQ(kinds(de[3]).size(), 12u);
  EXPECT_EQ(kinds(en[3]).size(), 10u);
  EXPECT_EQ(kinds(de[4]).size(), 7u);
  EXPECT_EQ(kinds(en[4]).size(), 6u);
}

TEST(ManualText, ExportSectionEndsWithTheStorageNoteAndBothFolderLinks) {
  const struct {
    const char* lang;
    const char* note;
    const char* projects;
    const char* images;
  } cases[] = {
      {"de", "Speicherorte (klicken zum Öffnen im Explorer):", "Dokumente\\Kolvera\\Projekte\\",
       "Dokumente\\Kolvera\\Bilder\\"},
      {"en", "Storage locations (click to open in Explorer):", "Documents\\Kolvera\\Projekte\\",
       "Documents\\Kolvera\\Bilder\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang);
    const ManualSection& s = manual_sections(c.lang)[17];
    // Eight notes and two links. The ASSERT also guards the indexing below, where l[9] is the last
    // valid element.
    ASSERT_EQ(kinds(s), "NNNNNNNNLL");
    const auto& l = s.lines;
    EXPECT_EQ(l[6].text, "");
    EXPECT_EQ(l[7].text, c.note);
    EXPECT_EQ(l[8].text, c.projects);
    EXPECT_EQ(l[8].folder, ManualFolder::projects);
    EXPECT_EQ(l[9].text, c.images);
    EXPECT_EQ(l[9].folder, ManualFolder::images);
  }
  // The folder names take no language, which is why the English links above also end in "Projekte"
  // and "Bilder".
  EXPECT_EQ(manual_folder_name(ManualFolder::projects), "Projekte");
  EXPECT_EQ(manual_folder_name(ManualFolder::images), "Bilder");
}

// The icon library section calls the window's tabs by the captions the window shows in that language.
TEST(ManualText, IconLibrarySectionNamesTheTabsAsTheWindowShowsThem) {
  const struct {
    const char* lang;
    std::optional<std::string_view> (*text)(std::string_view);
    const char* icons_line;
    const char* images_line;
  } cases[] = {
      {"de", text_de, "Reiter „{}“: die 8 eingebauten Geräte-Icons.",
       "Reiter „{}“: importierte Bilder unter frei wählbaren Anzeigenamen."},
      {"en", text_en, "\"{}\" tab: the 8 built-in device icons.",
       "\"{}\" tab: imported pictures under display names of your choice."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang);
    const ManualSection& s = manual_sections(c.lang)[3];
    ASSERT_GE(s.lines.size(), 3u);
    // value() throws when a caption key is gone, so a renamed key fails here instead of comparing
    // against an empty caption.
    EXPECT_EQ(s.lines[1].text, format_text(c.icons_line, {std::string(c.text("lib_tab_icons").value())}));
    EXPECT_EQ(s.lines[2].text, format_text(c.images_line, {std::string(c.text("lib_tab_bilder").value())}));
  }
}

}  // namespace
}  // namespace kolvera

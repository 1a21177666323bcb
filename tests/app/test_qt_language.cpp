#include "app/qt_language.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPushButton>
#include <QRawFont>
#include <QTranslator>

#include "common/texts.h"
#include "view/text_layout.h"
#include "widgets/chrome_style.h"

namespace kolvera {
namespace {

std::string cancel_button_text() {
  QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Yes);
  return (box.button(QDialogButtonBox::Cancel)->text() + "|" + box.button(QDialogButtonBox::Yes)->text())
      .toStdString();
}

TEST(QtLanguage, StandardButtonsSpeakTheInterfaceLanguage) {
  ASSERT_NE(install_qt_translation("de"), nullptr) << "qtbase_de.qm missing (qt6-translations-l10n)";
  EXPECT_EQ(cancel_button_text(), "Abbrechen|&Ja");
  // Switching replaces the German translator instead of stacking on it.
  ASSERT_NE(install_qt_translation("en"), nullptr) << "qtbase_en.qm missing (qt6-translations-l10n)";
  EXPECT_EQ(cancel_button_text(), "Cancel|&Yes");
  // Any other value speaks German, like the text tables.
  ASSERT_NE(install_qt_translation("fr"), nullptr);
  EXPECT_EQ(cancel_button_text(), "Abbrechen|&Ja");
  install_qt_translation("en");
}

// Every non-ASCII character inside the string literals of a C++ source (comments skipped).
void literal_chars(const std::string& src, std::set<char32_t>& out) {
  const QString text = QString::fromUtf8(src.data(), static_cast<qsizetype>(src.size()));
  const QList<uint> cps = text.toUcs4();
  enum { code, line_comment, block_comment, string, chr } st = code;
  for (qsizetype i = 0; i < cps.size(); ++i) {
    const uint c = cps[i];
    const uint next = i + 1 < cps.size() ? cps[i + 1] : 0;
    switch (st) {
      case code:
        if (c == '/' && next == '/')
          st = line_comment, ++i;
        else if (c == '/' && next == '*')
          st = block_comment, ++i;
        else if (c == '"')
          st = string;
        else if (c == '\'')
          st = chr;
        break;
      case line_comment:
        if (c == '\n') st = code;
        break;
      case block_comment:
        if (c == '*' && next == '/') st = code, ++i;
        break;
      case string:
      case chr:
        if (c == '\\')
          ++i;
        else if ((st == string && c == '"') || (st == chr && c == '\'') || c == '\n')
          st = code;
        else if (c > 0x7f)
          out.insert(c);
        break;
    }
  }
}

std::string hex(char32_t c) {
  std::ostringstream s;
  s << "U+" << std::uppercase << std::hex << static_cast<unsigned>(c);
  return s.str();
}

TEST(UiFonts, EveryCharacterTheProgramShowsHasAGlyph) {
  // What the program shows: every text of both tables, and every literal of the sources (canvas
  // glyphs, button symbols, fixed German messages, the manual).
  std::map<char32_t, std::string> wanted;
  for (const TextRow& row : text_rows()) {
    for (std::string_view t : {row.de, row.en}) {
      for (uint c : QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size())).toUcs4()) {
        if (c > 0x7f) wanted.emplace(c, "text key " + std::string(row.key));
      }
    }
  }
  const std::filesystem::path src = std::filesystem::path(KOLVERA_TEST_DATA) / "../../src";
  ASSERT_TRUE(std::filesystem::is_directory(src));
  for (const auto& e : std::filesystem::recursive_directory_iterator(src)) {
    const auto ext = e.path().extension();
    if (ext != ".cpp" && ext != ".h") continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    std::set<char32_t> found;
    literal_chars(buf.str(), found);
    for (char32_t c : found) wanted.emplace(c, e.path().filename().string());
  }
  ASSERT_TRUE(wanted.contains(U'〜'));

  // The faces each kind of font of the program asks for: the dialogs and chrome, the canvas, and the
  // application font with its substitutions (standard dialogs, message boxes).
  install_ui_fonts();
  const QStringList installed = QFontDatabase::families();
  const struct {
    const char* name;
    QStringList families;
  } users[] = {
      {"chrome", chrome_font(9).families()},
      {"canvas", canvas_families()},
      {"application", QStringList{"Segoe UI"} + QFont::substitutes("Segoe UI")},
  };
  for (const auto& user : users) {
    SCOPED_TRACE(user.name);
    std::vector<QRawFont> fonts;
    for (const QString& family : user.families) {
      if (!installed.contains(family, Qt::CaseInsensitive)) continue;  // e.g. Segoe UI itself
      fonts.push_back(QRawFont::fromFont(QFont(family, 9)));
      EXPECT_TRUE(fonts.back().isValid()) << family.toStdString();
    }
    for (const auto& [c, where] : wanted) {
      // Variation selectors and joiners shape the glyph before them; they need none of their own.
      if (c == 0xfe0f || c == 0xfe0e || c == 0x200d) continue;
      bool covered = false;
      for (const QRawFont& f : fonts) covered = covered || f.supportsCharacter(static_cast<uint>(c));
      EXPECT_TRUE(covered) << hex(c) << " (" << where << ") has no glyph in "
                           << user.families.join(", ").toStdString();
    }
  }
}

}  // namespace
}  // namespace kolvera

/*
 * Switches Qt's default locale and its one installed translator to the interface language and sets
 * the application font; g_installed carries the translator from one switch to the next, so the old
 * one is taken out first.
 */
#include "app/qt_language.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

#include "view/text_layout.h"

namespace kolvera {

namespace {
// The translator is a child of the application and can be deleted with it or below; a QPointer
// then reads null instead of dangling.
QPointer<QTranslator> g_installed;
}

QTranslator* install_qt_translation(std::string_view lang) {
  QLocale::setDefault(QLocale(lang == "en" ? QLocale::English : QLocale::German));
  if (!QCoreApplication::instance()) return nullptr;
  if (g_installed) {
    QCoreApplication::removeTranslator(g_installed);
    delete g_installed;
  }
  auto* tr = new QTranslator(QCoreApplication::instance());
  const QString name = lang == "en" ? QStringLiteral("qtbase_en") : QStringLiteral("qtbase_de");
  if (!tr->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete tr;
    return nullptr;
  }
  QCoreApplication::installTranslator(tr);
  g_installed = tr;
  return tr;
}

void install_ui_fonts() {
  QFont::insertSubstitutions("Segoe UI", glyph_fallback_families());
  QApplication::setFont(QFont("Segoe UI", 9));
}

}  // namespace kolvera

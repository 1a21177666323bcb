#include "app/qt_language.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace kolvera {

namespace {
QPointer<QTranslator> g_installed;
}

QTranslator* install_qt_translation(std::string_view lang) {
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

QStringList ui_font_fallbacks() {
  // DejaVu for text, Noto Color Emoji for the pictograms of buttons and the canvas, Droid Sans Fallback
  // for the full-width marks ("〜", "＋") no other installed font carries.
  return {"DejaVu Sans", "Noto Color Emoji", "Droid Sans Fallback"};
}

void install_ui_fonts() {
  QFont::insertSubstitutions("Segoe UI", ui_font_fallbacks());
  QApplication::setFont(QFont("Segoe UI", 9));
}

}  // namespace kolvera

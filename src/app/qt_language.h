#pragma once
// Qt's own texts (standard buttons, file dialogs), dates and numbers in the user interface language, and
// the fonts that render every character the program shows.
#include <string_view>

class QTranslator;

namespace kolvera {

// Makes the language `lang` names ("en" gives English, anything else German, as the text tables do) the
// application's default locale, so Qt's widgets show dates and numbers in it (the program's own texts are
// formatted without a locale). Then loads Qt's translation for it and installs it on the application,
// replacing one installed before. Returns the installed translator, or nullptr when the translation files
// are missing (Qt then keeps its built-in English).
QTranslator* install_qt_translation(std::string_view lang);

// Makes "Segoe UI" 9 the application font, with the program's glyph fallbacks standing in for it.
void install_ui_fonts();

}  // namespace kolvera

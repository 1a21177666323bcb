#pragma once
// The two settings that change while the program runs: the canvas theme, which takes effect at once, and
// the interface language, which restarts the program because every label is looked up once, when its
// widget is built.
#include <functional>
#include <string>
#include <string_view>

#include "common/theme.h"
#include "model/settings.h"
#include "model/ui_ports.h"

namespace kolvera {

// The canvas colour set of a theme. The window keeps its own copy; the two tables are never changed.
const ThemeColors& theme_colors(bool dark);
// The text key of the theme button, which names the theme a press switches to: "tb_theme_dark"
// ("☀ Hell") while the dark set is on, "tb_theme_light" ("🌙 Dunkel") while the light set is on.
std::string_view theme_button_key(bool dark);

struct ThemeSwitch {
  ThemeColors colors;       // the window's new colour set
  std::string button_text;  // the theme button's new text, in the current language
};
// Flips the theme and writes the configuration (a failed write is silent; the switch holds for this run).
// The caller replaces the window's colour set, sets the button text and repaints the canvas; the window
// chrome keeps its dark colours, and the project is not marked modified.
ThemeSwitch toggle_theme(Settings& settings);

// Starts a new copy of the running program, detached, without arguments and with the program's folder as
// working folder. False when it could not be started.
class Restarter {
 public:
  virtual ~Restarter() = default;
  virtual bool restart_detached() = 0;
};

// The real one: the executable the system reports for this process, never a path guessed from the
// command line and the working folder.
class ProcessRestarter : public Restarter {
 public:
  bool restart_detached() override;
};

enum class LanguageSwitchOutcome {
  declined,        // No to the restart question: nothing changed
  kept_project,    // the question about unsaved changes was cancelled (or its save failed): nothing changed
  not_saved,       // the configuration could not be written: the language stays, the error box was shown
  restart_failed,  // the new process did not start: the language is back as it was, the error box was shown
  restarted,       // the new process runs; the window was closed
};

// The language switch. The other language ("en" after "de", else "de") is offered with a yes/no question
// in the current language followed by the German "\n\nFortfahren?". On Yes: `may_drop_project` (the
// question about unsaved changes; empty: no question) must allow going on; then the language is set
// (settings and text language), the configuration written, the program restarted and `close_window` run,
// which destroys the window without the close guard. When the configuration cannot be written or the
// restart fails, the old language is put back (and written again) and an error box says so, so the new
// process never starts in the language the user just left and the running one never half-switches.
LanguageSwitchOutcome switch_language(Settings& settings, MessageBoxes& boxes, Restarter& restarter,
                                      const std::function<bool()>& may_drop_project,
                                      const std::function<void()>& close_window);

// The fixed German texts of the two error boxes.
inline constexpr std::string_view RESTART_ERROR_TITLE = "Fehler";
inline constexpr std::string_view RESTART_NOT_SAVED_TEXT =
    "Die Sprache konnte nicht gespeichert werden:\n";  // followed by the reason
inline constexpr std::string_view RESTART_FAILED_TEXT =
    "Kolvera konnte nicht neu gestartet werden. Die Sprache bleibt unverändert.";

}  // namespace kolvera

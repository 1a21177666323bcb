/*
 * Carries out the theme and language switches on the shared Settings. The theme is flipped in
 * memory and saved whatever the outcome, while the language goes through a chain of question,
 * project check, save and restart, in which each failing step ends the switch and restores what
 * had been changed.
 */
#include "model/switches.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

#include "common/texts.h"

namespace kolvera {

const ThemeColors& theme_colors(bool dark) {
  return dark ? DARK_THEME : LIGHT_THEME;
}

std::string_view theme_button_key(bool dark) {
  return dark ? "tb_theme_dark" : "tb_theme_light";
}

ThemeSwitch toggle_theme(Settings& settings) {
  // A reference into the settings, so the flip is already part of what save() writes.
  bool& dark = settings.values().dark_mode;
  dark = !dark;
  ThemeSwitch out{theme_colors(dark), T(theme_button_key(dark))};
  (void)settings.save();
  return out;
}

bool ProcessRestarter::restart_detached() {
  return QProcess::startDetached(QCoreApplication::applicationFilePath(), QStringList(),
                                 QCoreApplication::applicationDirPath());
}

LanguageSwitchOutcome switch_language(Settings& settings, MessageBoxes& boxes, Restarter& restarter,
                                      const std::function<bool()>& may_drop_project,
                                      const std::function<void()>& close_window) {
  // Has to be a copy: set_lang overwrites the member, and both failure paths need the old value.
  const std::string old_lang = settings.values().language;
  const std::string new_lang = old_lang == "de" ? "en" : "de";

  if (!boxes.ask_yes_no(T("dlg_restart_title"), T("dlg_restart_msg") + "\n\nFortfahren?")) {
    return LanguageSwitchOutcome::declined;
  }
  // Both questions come before the first change, so leaving here needs no undoing.
  if (may_drop_project && !may_drop_project()) return LanguageSwitchOutcome::kept_project;

  auto set_lang = [&](const std::string& lang) {
    settings.values().language = lang;
    set_language(lang);
  };
  set_lang(new_lang);
  // The new process learns its language only from the file, so it has to be written first.
  if (Status saved = settings.save(); !saved) {
    set_lang(old_lang);
    boxes.error(std::string(RESTART_ERROR_TITLE), std::string(RESTART_NOT_SAVED_TEXT) + saved.error);
    return LanguageSwitchOutcome::not_saved;
  }
  if (!restarter.restart_detached()) {
    // The file already names the new language by now, so the old one must be saved again as well.
    set_lang(old_lang);
    (void)settings.save();
    boxes.error(std::string(RESTART_ERROR_TITLE), std::string(RESTART_FAILED_TEXT));
    return LanguageSwitchOutcome::restart_failed;
  }
  // Comes last, once the new process has started, because the window may be gone afterwards.
  if (close_window) close_window();
  return LanguageSwitchOutcome::restarted;
}

}  // namespace kolvera

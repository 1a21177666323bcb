#pragma once
// The autosave settings dialog: on/off and the interval in minutes.
#include <functional>
#include <optional>

class QWidget;

namespace kolvera {

struct AutosaveSettings {
  bool enabled = false;
  int interval = 5;  // minutes, at least 1
  bool operator==(const AutosaveSettings&) const = default;
};

struct AutosaveDialogResult {
  AutosaveSettings settings;
  // OK writes the configuration and re-arms the timer; closing the window only keeps the values.
  bool confirmed = false;
};

// Shows the dialog modally over `parent`, starting from `current`. The check box and the spin box act on
// the settings at once: `changed` gets the settings after every change.
AutosaveDialogResult show_autosave_settings(QWidget* parent, const AutosaveSettings& current,
                                            const std::function<void(const AutosaveSettings&)>& changed = {});

}  // namespace kolvera

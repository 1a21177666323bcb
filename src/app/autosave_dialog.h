#pragma once
// The autosave settings dialog: on/off and the interval in minutes.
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

// Shows the dialog modally over `parent`, starting from `current`.
AutosaveDialogResult show_autosave_settings(QWidget* parent, const AutosaveSettings& current);

}  // namespace kolvera

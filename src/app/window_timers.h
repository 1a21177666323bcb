#pragma once
// The main window's deferred steps: milliseconds from the event that sets them off. Tests wait on these
// names, never on numbers of their own.
namespace kolvera::window_timers {

// After an open, the view is centred once the window has taken the loaded project in.
inline constexpr int CENTER_AFTER_OPEN_MS = 50;
// After any load, the view is fitted to the project.
inline constexpr int FIT_AFTER_LOAD_MS = 80;
// A drag draws its steps without the overview map, which catches up when the pointer rests this long:
// long enough that it seldom delays the next step of a drag that goes on.
inline constexpr int MINIMAP_CATCH_UP_MS = 300;
// After start-up: the autosave starts, then the silent update check runs.
inline constexpr int AUTOSAVE_START_MS = 2000;
inline constexpr int SILENT_UPDATE_CHECK_MS = 4000;

}  // namespace kolvera::window_timers

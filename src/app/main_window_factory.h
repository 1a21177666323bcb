#pragma once
#include <memory>

#include <QMainWindow>

namespace kolvera {

// Builds the program's one main window, ready to be shown; may throw, which start-up reports in the
// start error box. The window's close request runs the close guard itself (its closeEvent); closing the
// last window ends the event loop.
std::unique_ptr<QMainWindow> create_main_window();

}  // namespace kolvera

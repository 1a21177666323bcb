/*
 * Creates the App as main window, owned by the caller.
 */
#include "app/main_window_factory.h"

#include "app/app.h"

namespace kolvera {

std::unique_ptr<QMainWindow> create_main_window() {
  return std::make_unique<App>();
}

}  // namespace kolvera

#include "app/main_window_factory.h"

#include <QFileInfo>
#include <QIcon>
#include <QString>

#include "common/paths.h"
#include "common/texts.h"

namespace kolvera {

// An empty window until the real main window takes its place.
std::unique_ptr<QMainWindow> create_main_window() {
  auto window = std::make_unique<QMainWindow>();
  window->setWindowTitle(QString::fromStdString(T("app_title")));
  // A missing or unreadable icon file leaves the window without an icon, silently.
  const QString icon_path = QString::fromStdString(app_dir() + "/logo.ico");
  if (QFileInfo(icon_path).isFile()) window->setWindowIcon(QIcon(icon_path));
  window->resize(1280, 720);
  return window;
}

}  // namespace kolvera

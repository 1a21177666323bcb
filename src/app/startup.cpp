#include "app/startup.h"

#include <QApplication>
#include <QMainWindow>

namespace kolvera {

int run_program(int argc, char** argv) {
  QApplication qapp(argc, argv);
  QMainWindow window;
  window.setWindowTitle("Kolvera");
  window.resize(1280, 720);
  window.show();
  qapp.exec();
  return 0;
}

}  // namespace kolvera

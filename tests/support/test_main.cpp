// Test entry point: every test program gets the Qt application object its layer needs.
#include <gtest/gtest.h>

#include <QtGlobal>
#ifdef KOLVERA_TEST_WIDGETS
#include <QApplication>
using TestApp = QApplication;
#else
#include <QGuiApplication>
using TestApp = QGuiApplication;
#endif

#include <QTemporaryDir>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Tests never touch the user's own settings, projects or image library.
  QTemporaryDir home;
  if (home.isValid()) {
    qputenv("HOME", home.path().toUtf8());
    qputenv("APPDATA", (home.path() + "/appdata").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
  }
  ::testing::InitGoogleTest(&argc, argv);
  TestApp app(argc, argv);
  return RUN_ALL_TESTS();
}

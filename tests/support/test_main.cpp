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

#include <QFile>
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
#ifdef KOLVERA_TEST_SCREEN
  // Windows of this program are measured on one screen of the given size ("1366x768").
  if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && home.isValid()) {
    const QList<QByteArray> size = QByteArray(KOLVERA_TEST_SCREEN).split('x');
    QFile config(home.filePath("screen.json"));
    if (size.size() == 2 && config.open(QIODevice::WriteOnly)) {
      config.write("{\"screens\": [{\"name\": \"test\", \"x\": 0, \"y\": 0, \"width\": " + size[0] +
                   ", \"height\": " + size[1] + "}]}");
      config.close();
      qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName().toUtf8());
    }
  }
#endif
  ::testing::InitGoogleTest(&argc, argv);
  TestApp app(argc, argv);
  return RUN_ALL_TESTS();
}

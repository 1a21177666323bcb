/*
 * Checks how the user, settings and program folders are found and which of them get created. The
 * tests steer the lookups through environment variables that point into a temporary folder, so the
 * real home folder is not touched. EnvOverride holds such a change for one scope and undoes it
 * when the scope ends.
 */
#include "common/paths.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "common/errors.h"

namespace kolvera {
namespace {

// Sets an environment variable for one test and puts the old value back afterwards.
class EnvOverride {
 public:
  // had_ is kept apart from old_ because qgetenv returns an empty array both for an unset variable
  // and for an empty one. The name is held as a bare pointer, so it must outlive the object, as a
  // literal does.
  EnvOverride(const char* name, const QString& value) : name_(name), had_(qEnvironmentVariableIsSet(name)) {
    old_ = qgetenv(name);
    qputenv(name, value.toUtf8());
  }
  ~EnvOverride() {
    if (had_)
      qputenv(name_, old_);
    else
      qunsetenv(name_);
  }

 private:
  const char* name_;
  bool had_;
  QByteArray old_;
};

class PathsTest : public ::testing::Test {
 protected:
  QString root() const { return tmp_.path(); }
  std::string root_utf8() const { return tmp_.path().toStdString(); }
  QTemporaryDir tmp_;
};

TEST_F(PathsTest, UserDirIsCreatedUnderDocumentsAndLeftAloneWhenItExists) {
  EnvOverride home("HOME", root());
  const std::string expected = root_utf8() + "/Documents/Kolvera";
  EXPECT_EQ(user_dir(), expected);  // "Documents" is missing too: both are made
  ASSERT_TRUE(QFileInfo(QString::fromStdString(expected)).isDir());

  QFile keep(QString::fromStdString(expected + "/keep.txt"));
  ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
  keep.close();
  EXPECT_EQ(user_dir(), expected);
  EXPECT_TRUE(keep.exists());
  // Just the folder itself is made, no subfolder in it.
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(expected + "/Projekte")));
}

TEST_F(PathsTest, UserDirWithNonAsciiHomeIsUtf8) {
  const QString home = root() + QStringLiteral("/Jürgen Müller");
  ASSERT_TRUE(QDir().mkpath(home));
  EnvOverride env("HOME", home);
  EXPECT_EQ(user_dir(), root_utf8() + "/Jürgen Müller/Documents/Kolvera");
}

TEST_F(PathsTest, AFileInTheWayMakesUserDirThrow) {
  EnvOverride home("HOME", root());
  // The parent exists, so the only obstacle is the plain file where the folder should go.
  ASSERT_TRUE(QDir().mkpath(root() + "/Documents"));
  QFile blocker(root() + "/Documents/Kolvera");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  EXPECT_THROW(user_dir(), FolderError);
}

TEST_F(PathsTest, SettingsDirFollowsAppDataElseTheConfigFolder) {
  {
    EnvOverride appdata("APPDATA", root() + "/roaming");
    EXPECT_EQ(settings_dir(), root_utf8() + "/roaming/Kolvera");
    EXPECT_FALSE(QFileInfo::exists(root() + "/roaming"));  // only the path
    EXPECT_EQ(make_settings_dir(), root_utf8() + "/roaming/Kolvera");
    EXPECT_TRUE(QFileInfo(root() + "/roaming/Kolvera").isDir());
  }
  EnvOverride appdata("APPDATA", QString());
  // The override above records the outer value and restores it later; unsetting afterwards makes
  // the variable truly absent, not merely empty.
  qunsetenv("APPDATA");
  EnvOverride xdg("XDG_CONFIG_HOME", root() + "/config");
  EXPECT_EQ(settings_dir(), root_utf8() + "/config/Kolvera");
}

TEST(Paths, AppDirIsTheExecutablesFolder) {
  const QFileInfo dir(QString::fromStdString(app_dir()));
  EXPECT_TRUE(dir.isAbsolute());
  EXPECT_TRUE(dir.isDir());
  EXPECT_EQ(dir.absoluteFilePath(), QFileInfo(QCoreApplication::applicationFilePath()).absolutePath());
}

}  // namespace
}  // namespace kolvera

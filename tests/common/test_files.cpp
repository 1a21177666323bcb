// Reading whole files and replacing files atomically.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>

#include "common/files.h"
#include "support/disk_full.h"

namespace kolvera {
namespace {

// Each test gets its own fixture object and with it a fresh temporary folder, deleted with its
// contents when the test ends. Files are prepared through put with plain QFile and checked through
// get, which goes through read_file.
class FilesTest : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return dir_.path().toStdString() + "/" + name; }
  // Writes directly, bypassing the code under test.
  void put(const std::string& name, const std::string& bytes) {
    // WriteOnly truncates, so a second put replaces the old content. The file is closed when f
    // goes out of scope, so the bytes have reached it before the caller goes on.
    QFile f(QString::fromStdString(path(name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes.data(), static_cast<qint64>(bytes.size())), static_cast<qint64>(bytes.size()));
  }
  // ASSERT macros need a void function, so a failed read is recorded with EXPECT and an empty
  // string returned. The test is then already marked as failed, even where the expected content is
  // empty too.
  std::string get(const std::string& name) {
    auto r = read_file(path(name));
    EXPECT_TRUE(r.ok()) << r.error();
    return r.ok() ? *r : std::string();
  }
  // Everything in the folder: a failed or finished write leaves no temporary file behind.
  QStringList entries() const {
    // Hidden is needed because a leftover temporary file may start with a dot. The list comes
    // sorted by name, so expected lists must be in that order.
    return QDir(dir_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  }

  QTemporaryDir dir_;
  // The length is given because the text holds a NUL, at which a plain C string would end. The
  // literal is split after \x1A because the "e" of "end" would otherwise count as another hex
  // digit.
  const std::string binary_ = std::string(
      "a\r\nb\nc\r\0\xFF\xFE\x1A"
      "end\r\n",
      14);
};

TEST_F(FilesTest, ReadErrorsNameThePath) {
  ASSERT_TRUE(QDir(dir_.path()).mkdir("ordner"));
  // A missing file and a folder fail for different reasons, yet both messages must name the path.
  for (const std::string name : {"fehlt.kvx", "ordner"}) {
    auto r = read_file(path(name));
    ASSERT_FALSE(r.ok()) << name;
    EXPECT_NE(r.error().find(path(name)), std::string::npos) << r.error();
  }
  EXPECT_NE(read_file(path("fehlt.kvx")).error(), read_file(path("ordner")).error());
}

TEST_F(FilesTest, ReadErrorWithoutPermission) {
  if (geteuid() == 0) GTEST_SKIP() << "permission checks do not apply to root";
  put("geheim.kvx", "x");
  // Only the write bit is left, so opening for reading fails although the file exists.
  ASSERT_TRUE(QFile::setPermissions(QString::fromStdString(path("geheim.kvx")), QFileDevice::WriteOwner));
  auto r = read_file(path("geheim.kvx"));
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().find(path("geheim.kvx")), std::string::npos) << r.error();
}

TEST_F(FilesTest, ReadsBytesExactly) {
  // A large file is read in parts side by side: every byte in its place, the odd sizes too.
  std::string large(std::size_t{9} << 20, '\0');
  // Bits 13 to 20 of the product become the byte, so the content varies with the position and a
  // stretch left at zero would not match.
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>((i * 2654435761u) >> 13);
  // The sizes are 14 bytes, none, 9 MiB, 3 bytes less than that, and one byte more than 4 MiB.
  const std::string cases[] = {binary_, "", large, large.substr(0, large.size() - 3),
                               large.substr(0, (std::size_t{4} << 20) + 1)};
  for (const std::string& bytes : cases) {
    put("bin.dat", bytes);
    // Compared inside EXPECT_TRUE so that a mismatch prints the size and not megabytes of content.
    EXPECT_TRUE(get("bin.dat") == bytes) << bytes.size();
    Result<FileBytes> held = read_file_bytes(path("bin.dat"));
    ASSERT_TRUE(held.ok()) << held.error();
    EXPECT_TRUE(held->text() == bytes) << bytes.size();
  }
}

TEST_F(FilesTest, WritesBytesExactlyAndReplaces) {
  // The first write creates the file; the later ones each put a shorter text over a longer one,
  // down to nothing, so any tail left from the old content would show.
  const std::string contents[] = {binary_, "a much longer old text that must not shine through", "kurz", ""};
  for (const auto& bytes : contents) {
    ASSERT_TRUE(write_file_atomic(path("projekt.kvx"), bytes).ok());
    EXPECT_EQ(get("projekt.kvx"), bytes);
    EXPECT_EQ(entries(), QStringList{"projekt.kvx"});
  }
}

TEST_F(FilesTest, NonAsciiPath) {
  const std::string name = "Größe_ä 🔒.kvx";
  ASSERT_TRUE(write_file_atomic(path(name), "äöü").ok());
  EXPECT_EQ(get(name), "äöü");
  ASSERT_EQ(entries().size(), 1);
  EXPECT_EQ(entries().front().toStdString(), name);
}

TEST_F(FilesTest, FailedWritesLeaveWhatWasThere) {
  put("alt.kvx", "alter Inhalt");
  ASSERT_TRUE(QDir(dir_.path()).mkpath("ordner/innen"));
  // The file makes the folder non-empty at depth, so a write that removed or replaced "ordner"
  // would be noticed.
  put("ordner/innen/x.kvx", "x");
  struct Case {
    std::string target;
  };
  const Case cases[] = {
      {path("fehlt/neu.kvx")},    // missing folder
      {path("ordner")},           // a folder
      {path("alt.kvx/neu.kvx")},  // the "folder" is a file
      {path("ordner/innen/")},    // a folder, written with a trailing slash
  };
  for (const auto& c : cases) {
    const Status s = write_file_atomic(c.target, "neu");
    ASSERT_FALSE(s.ok()) << c.target;
    // The target must appear as it was passed in, for the last case including its trailing slash.
    EXPECT_NE(s.error.find(c.target), std::string::npos) << s.error;
    EXPECT_EQ(get("alt.kvx"), "alter Inhalt") << c.target;
    EXPECT_EQ(get("ordner/innen/x.kvx"), "x") << c.target;
    EXPECT_EQ(entries(), (QStringList{"alt.kvx", "ordner"})) << c.target;
    // entries() lists only the top level; leftovers inside "ordner" need a look of their own.
    EXPECT_EQ(QDir(QString::fromStdString(path("ordner")))
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"innen"})
        << c.target;
  }
}

TEST_F(FilesTest, ReadOnlyFolderKeepsTheOldFile) {
  if (geteuid() == 0) GTEST_SKIP() << "permission checks do not apply to root";
  ASSERT_TRUE(QDir(dir_.path()).mkdir("fest"));
  put("fest/alt.kvx", "alter Inhalt");
  const QString folder = QString::fromStdString(path("fest"));
  // Only the folder loses its write bit; alt.kvx itself stays writable. Replacing a file needs a
  // new entry in the folder, so the write must fail and not fall back to writing in place.
  ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
  const Status s = write_file_atomic(path("fest/alt.kvx"), "neu");
  // Restored before any check, so the temporary folder can be cleaned up whatever the outcome.
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(get("fest/alt.kvx"), "alter Inhalt");
}

// A disk that fills up before, inside or after the first block: the write fails with the target's name
// and the system's reason, the old file stays and nothing else is left.
TEST_F(FilesTest, WritesThatRunOutOfRoomKeepTheOldFileAndSayWhy) {
  const std::string big(3 << 20, 'x');
  put("quelle.png", big);
  // The last value is 3145727 bytes, one short of the 3 MiB being written.
  for (const rlim_t room : {rlim_t{0}, rlim_t{100}, rlim_t{1} << 20, (rlim_t{3} << 20) - 1}) {
    put("alt.kvx", "alter Inhalt");
    for (const bool copy : {false, true}) {
      Status s = Status::success();
      {
        // The block ends before the checks, so the DiskFull object is gone when the files are read
        // and listed.
        testing::DiskFull full(room);
        s = copy ? copy_file_atomic(path("quelle.png"), path("alt.kvx"))
                 : write_file_atomic(path("alt.kvx"), big);
      }
      ASSERT_FALSE(s.ok()) << room << " copy " << copy;
      // Writing and copying must give the same message, and a copy names its target here, not its
      // source.
      EXPECT_EQ(s.error,
                "Fehler beim Schreiben von " + path("alt.kvx") + " (" + testing::DiskFull::reason() + ")");
      EXPECT_EQ(get("alt.kvx"), "alter Inhalt") << room;
      EXPECT_EQ(entries(), (QStringList{"alt.kvx", "quelle.png"})) << room;
    }
  }
  // With room enough, both replace the file whole.
  {
    // Exactly as much room as the file has bytes must be enough, the counterpart to the value one
    // byte short above.
    testing::DiskFull full(3 << 20);
    ASSERT_TRUE(copy_file_atomic(path("quelle.png"), path("alt.kvx")).ok());
  }
  EXPECT_EQ(get("alt.kvx"), big);
  ASSERT_TRUE(write_file_atomic(path("alt.kvx"), binary_).ok());
  EXPECT_EQ(get("alt.kvx"), binary_);
  EXPECT_EQ(entries(), (QStringList{"alt.kvx", "quelle.png"}));
}

TEST_F(FilesTest, CopyFromAMissingFileNamesIt) {
  const Status s = copy_file_atomic(path("fehlt.png"), path("ziel.png"));
  ASSERT_FALSE(s.ok());
  // Here the source is at fault, so its path is the one to report, and no empty target may appear.
  EXPECT_NE(s.error.find(path("fehlt.png")), std::string::npos) << s.error;
  EXPECT_TRUE(entries().isEmpty());
}

}  // namespace
}  // namespace kolvera

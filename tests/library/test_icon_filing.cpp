/*
 * Files device icons as PNG pictures in a library folder and checks both the returned report and
 * what lies on disk afterwards. The file name comes from a hash of the decoded icon bytes, so
 * equal icons share one file and a test can work out the name in advance. An index, _meta.json,
 * maps file names to display names. Trouble with one icon or with the index is listed in the
 * report and does not stop the others. The last test covers the step before, collecting the icons
 * from a parsed document.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include "common/base64.h"
#include "common/files.h"
#include "library/icon_filing.h"

namespace kolvera {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Encodes a picture of one colour in memory. The ARGB32 format carries alpha, so a
// half-transparent colour survives in formats that store it, such as PNG.
std::string picture(QColor color, const char* format, int w = 4, int h = 3) {
  QImage img(w, h, QImage::Format_ARGB32);
  img.fill(color);
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  EXPECT_TRUE(img.save(&buf, format)) << format;
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// An absent name and an empty one are different cases: the first is replaced by the file name in
// the index, the second is kept.
DeviceIcon icon(const std::string& bytes, std::optional<std::string> name) {
  return {base64_encode(bytes), std::move(name)};
}

std::string slurp(const std::string& path) {
  Result<std::string> r = read_file(path);
  // The marker keeps an unreadable file apart from an empty one in a failed comparison.
  return r ? *r : "<missing>";
}

class IconFilingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    // Two levels below the temporary folder and not created here, so the filing has to make both.
    // Tests that place files beforehand create the folder themselves.
    lib = tmp.path().toStdString() + "/user/Bilder";
  }
  std::string at(const std::string& name) const { return lib + "/" + name; }
  bool exists(const std::string& name) const { return QFileInfo::exists(QString::fromStdString(at(name))); }

  QTemporaryDir tmp;
  std::string lib;
};

// The name takes the first twelve of the digest's 40 hex digits. Empty input gets a name too.
TEST(IconFileName, IsTwelveHexDigitsOfTheSha1OfTheDecodedBytes) {
  EXPECT_EQ(icon_file_name("abc"), "icon_a9993e364706.png");
  EXPECT_EQ(icon_file_name(""), "icon_da39a3ee5e6b.png");
}

TEST_F(IconFilingTest, EachIconIsFiledOnceUnderTheFirstDevicesName) {
  const std::string red = picture(Qt::red, "PNG");
  const std::string blue = picture(QColor(0, 0, 255, 128), "PNG");
  const std::string green = picture(Qt::green, "PNG");
  const std::string r = icon_file_name(red), b = icon_file_name(blue), g = icon_file_name(green);

  // The first two icons have the same bytes: one file is written, and "Core" is kept because it
  // came before "Edge".
  IconFilingReport rep = file_device_icons(
      {icon(red, "Core"), icon(red, "Edge"), icon(blue, ""), icon(green, std::nullopt)}, lib);

  EXPECT_THAT(rep.written, ElementsAre(r, b, g));
  EXPECT_THAT(rep.problems, IsEmpty());
  EXPECT_TRUE(rep.index_written);
  // Names and their order as the devices came; the empty name stays empty, a missing one is the file's.
  EXPECT_EQ(slurp(at("_meta.json")), "{\r\n  \"" + r + "\": \"Core\",\r\n  \"" + b + "\": \"\",\r\n  \"" + g +
                                         "\": \"" + g + "\"\r\n}");
  // Reads back the half-transparent picture to show that alpha 128 is not lost in filing.
  QImageReader reader(QString::fromStdString(at(b)));
  EXPECT_EQ(reader.format(), "png");
  const QImage filed = reader.read();
  EXPECT_EQ(filed.size(), QSize(4, 3));
  EXPECT_TRUE(filed.hasAlphaChannel());
  EXPECT_EQ(filed.pixelColor(1, 1), QColor(0, 0, 255, 128));
}

TEST_F(IconFilingTest, AFileOfThatNameCountsAsFiledEvenWithoutAnEntry) {
  const std::string red = picture(Qt::red, "PNG");
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(lib)));
  // The content is not even a picture, which shows that the name alone decides; the file is
  // neither examined nor replaced.
  ASSERT_TRUE(write_file_atomic(at(icon_file_name(red)), "keep me").ok());
  IconFilingReport rep = file_device_icons({icon(red, "Core")}, lib);
  EXPECT_THAT(rep.written, IsEmpty());
  EXPECT_FALSE(rep.index_written);
  EXPECT_EQ(slurp(at(icon_file_name(red))), "keep me");
  EXPECT_FALSE(exists("_meta.json"));
}

TEST_F(IconFilingTest, ADeletedIconIsWrittenAgainAndKeepsItsDisplayName) {
  const std::string red = picture(Qt::red, "PNG");
  const std::string r = icon_file_name(red);
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(lib)));
  // The index already names the icon and also holds an entry for another file and a value that is
  // no string. All three must survive in their order, and the old display name wins over the
  // device's new one.
  const std::string meta = "{\"foto.jpg\": \"Foto\", \"" + r + "\": \"Alter Name\", \"n\": 3}";
  ASSERT_TRUE(write_file_atomic(at("_meta.json"), meta).ok());
  IconFilingReport rep = file_device_icons({icon(red, "Neuer Name")}, lib);
  EXPECT_THAT(rep.written, ElementsAre(r));
  EXPECT_EQ(slurp(at("_meta.json")),
            "{\r\n  \"foto.jpg\": \"Foto\",\r\n  \"" + r + "\": \"Alter Name\",\r\n  \"n\": 3\r\n}");
}

TEST_F(IconFilingTest, OtherPictureFormatsAreFiledAsPngUnderTheNameOfTheirOwnBytes) {
  // Qt writes no GIF; a 1 x 1 one by hand.
  const std::string gif = *base64_decode("R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==");
  // The hash is taken from the bytes the device carries, not from the converted PNG. Otherwise the
  // same device icon would not be found under its name the next time.
  const std::pair<const char*, std::string> cases[] = {
      {"jpeg", picture(Qt::yellow, "JPG")}, {"bmp", picture(Qt::yellow, "BMP")}, {"gif", gif}};
  for (const auto& [format, bytes] : cases) {
    SCOPED_TRACE(format);
    // Qt reads some formats through plugins, so a format that this installation lacks is passed
    // over.
    if (!QImageReader::supportedImageFormats().contains(format)) continue;
    IconFilingReport rep = file_device_icons({icon(bytes, format)}, lib);
    ASSERT_THAT(rep.written, ElementsAre(icon_file_name(bytes)));
    EXPECT_EQ(QImageReader(QString::fromStdString(at(rep.written[0]))).format(), "png");
  }
}

TEST_F(IconFilingTest, BrokenIconsAreSkippedAndTheRestIsFiled) {
  // A bitmap header claiming 30000 x 30000 pixels: refused by the decoding limit, never allocated.
  std::string huge_bmp("BM", 2);
  // Appends the lowest byte first, as the bitmap format requires: 30000 is 0x7530 and becomes 30
  // 75 00 00.
  auto le32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) huge_bmp += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  auto le16 = [&](std::uint16_t v) {
    huge_bmp += static_cast<char>(v & 0xFF);
    huge_bmp += static_cast<char>(v >> 8);
  };
  // The total length: 54 bytes of headers and the 64 bytes appended at the end, 118 in all.
  le32(54 + 64);
  le16(0);
  le16(0);
  le32(54);  // file header
  le32(40);
  // At 32 bits a pixel this size would need 3.6 billion bytes, while only 64 follow.
  le32(30000);
  le32(30000);
  le16(1);
  le16(32);  // info header
  le32(0);
  le32(0);
  le32(2835);
  le32(2835);
  le32(0);
  le32(0);
  huge_bmp += std::string(64, '\x7f');

  const std::string good = picture(Qt::cyan, "PNG");
  // Base64 comes in groups of four characters, so the three of "YWJ" do not decode.
  IconFilingReport rep = file_device_icons({{"YWJ", "bad padding"},
                                            icon("no picture at all", "text"),
                                            icon(huge_bmp, "huge"),
                                            {"", "no icon"},
                                            icon(good, "good")},
                                           lib);
  EXPECT_THAT(rep.written, ElementsAre(icon_file_name(good)));
  // The undecodable text, the non-picture and the oversized bitmap. The empty icon counts as
  // having none and is no problem.
  EXPECT_EQ(rep.problems.size(), 3u);
  EXPECT_FALSE(exists(icon_file_name("no picture at all")));
  EXPECT_FALSE(exists(icon_file_name(huge_bmp)));
  EXPECT_TRUE(rep.index_written);
}

// An index the filing cannot read is never replaced by one holding this filing's entries alone.
TEST_F(IconFilingTest, AnUnreadableIndexIsLeftAsItIs) {
  const std::pair<const char*, std::string> cases[] = {
      {"broken JSON", "{\"foto.jpg\": \"Fo"},
      {"byte-order mark", "\xEF\xBB\xBF{\"foto.jpg\": \"Foto\"}"},
      {"an array", "[\"foto.jpg\"]"},
      {"a folder", ""},
  };
  int n = 0;
  for (const auto& [label, content] : cases) {
    SCOPED_TRACE(label);
    // Each case gets its own folder, as the picture and index of the previous one would otherwise
    // still be there. The helper at() reads lib when called and follows the change.
    lib = tmp.path().toStdString() + "/lib" + std::to_string(n++);
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(lib)));
    // Empty content marks the case in which a folder occupies the place of the index.
    if (content.empty()) {
      ASSERT_TRUE(QDir().mkpath(QString::fromStdString(at("_meta.json"))));
    } else {
      ASSERT_TRUE(write_file_atomic(at("_meta.json"), content).ok());
    }
    const std::string red = picture(Qt::red, "PNG");
    IconFilingReport rep = file_device_icons({icon(red, "Core")}, lib);
    // The picture is filed all the same; only the index update is given up and reported.
    EXPECT_THAT(rep.written, ElementsAre(icon_file_name(red)));
    EXPECT_FALSE(rep.index_written);
    EXPECT_FALSE(rep.problems.empty());
    if (content.empty()) {
      EXPECT_TRUE(QFileInfo(QString::fromStdString(at("_meta.json"))).isDir());
    } else {
      EXPECT_EQ(slurp(at("_meta.json")), content);
    }
  }
}

TEST_F(IconFilingTest, ALibraryFolderThatCannotBeMadeIsSwallowed) {
  const std::string blocker = tmp.path().toStdString() + "/user";
  // A plain file stands where the parent of the library folder should be, so the folder cannot be
  // created.
  ASSERT_TRUE(write_file_atomic(blocker, "a file").ok());
  IconFilingReport rep = file_device_icons({icon(picture(Qt::red, "PNG"), "Core")}, lib);
  EXPECT_THAT(rep.written, IsEmpty());
  EXPECT_EQ(rep.problems.size(), 1u);
  EXPECT_EQ(slurp(blocker), "a file");
}

TEST(DeviceIcons, TakesTheIconsOfTheDeviceRecordsAsTheyStand) {
  // Of the two "nodes" keys the later one counts, so "stale" does not appear. Records without an
  // icon, with an empty one or with a list in its place are left out, as is the bare 7. The
  // repeated id 3 yields both of its icons, and the record without a name yields an absent name,
  // not an empty one.
  Result<ParsedJson> doc = parse_json(R"({
    "nodes": [{"icon_b64": "stale"}],
    "nodes": [
      {"id": 1, "name": "ohne"},
      {"id": 2, "name": "leer", "icon_b64": ""},
      {"id": 3, "name": "A", "icon_b64": "QUFB"},
      {"id": 3, "name": "B", "icon_b64": "QkJC"},
      7,
      {"id": 4, "icon_b64": "Q0ND"},
      {"id": 5, "name": "Liste", "icon_b64": ["x"]}
    ]})");
  ASSERT_TRUE(doc.ok());
  EXPECT_THAT(device_icons(doc->root()), ElementsAre(DeviceIcon{"QUFB", "A"}, DeviceIcon{"QkJC", "B"},
                                                     DeviceIcon{"Q0ND", std::nullopt}));
  // An object in place of the list gives no icons instead of an error.
  EXPECT_THAT(device_icons(parse_json("{\"nodes\": {}}")->root()), IsEmpty());
}

}  // namespace
}  // namespace kolvera

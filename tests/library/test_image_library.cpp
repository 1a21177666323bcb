/*
 * Exercises the picture library folder, its name index and the category list, checking return
 * values as well as the exact bytes left on disk. Tests fill temporary folders through small
 * helpers and pass the folder path to the library functions. The index travels as a LibraryIndex:
 * load_meta reads it, the test edits its map, and save_meta writes it and updates its broken flag
 * and kept_notice. The interface language is shared by the whole process, so the test that
 * switches it goes back to "de", the language of the other expected messages.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "common/files.h"
#include "common/texts.h"
#include "library/categories.h"
#include "library/image_library.h"
#include "model/records.h"
#include "support/disk_full.h"

namespace kolvera {
namespace {

// The ASSERT ends only this helper: the calling test is marked as failed but runs on. It also
// forces the return type to be void.
void put_png(const QString& path, int w, int h, QColor c = Qt::red) {
  QImage img(w, h, QImage::Format_RGBA8888);
  img.fill(c);
  ASSERT_TRUE(img.save(path, "PNG"));
}

// Opened without the Text flag and written with an explicit length, so line ends and zero bytes
// reach the disk unchanged.
void put_text(const QString& path, const std::string& text) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text.data(), static_cast<qint64>(text.size()));
}

// An unreadable file yields a marker text instead of stopping the test, so a comparison with
// expected bytes fails with a readable message.
std::string read(const QString& path) {
  Result<std::string> r = read_file(path.toStdString());
  return r ? *r : std::string("<missing>");
}

// Only the last dot counts, and leading dots belong to the stem: "x.png.bak" splits into "x.png"
// and ".bak", while "..png" has no extension at all. The case of the extension is kept.
TEST(ImageLibrary, ExtensionsFollowTheLastDotButNotLeadingDots) {
  struct Case {
    const char* name;
    const char* ext;
    const char* stem;
  };
  const Case cases[] = {
      {"router.png", ".png", "router"}, {"x.png.bak", ".bak", "x.png"}, {".png", "", ".png"},
      {"..png", "", "..png"},           {"a.b.JPG", ".JPG", "a.b"},     {"noext", "", "noext"}};
  for (const Case& c : cases) {
    EXPECT_EQ(file_extension(c.name), c.ext) << c.name;
    EXPECT_EQ(file_stem(c.name), c.stem) << c.name;
  }
}

TEST(ImageLibrary, ListingKeepsPictureNamesInCodePointOrder) {
  QTemporaryDir dir;
  // The content is a mere "x", which shows that the listing goes by name alone and never by
  // whether the bytes are a picture.
  for (const char* n : {"b.png", "A.png", "a.png", "10.png", "9.png", "Photo.PNG", "scan.Jpeg", "x.png.bak",
                        "notes.txt", "_meta.json", ".png", "Ä.gif"})
    put_text(dir.filePath(QString::fromUtf8(n)), "x");
  QDir(dir.path()).mkdir("folder.png");
  // Digits come before capitals, capitals before small letters and "Ä" after them all. "10.png"
  // precedes "9.png" because '1' is less than '9'; numbers are not compared by value. The
  // extension matches in either case, and a folder with a picture name is listed too.
  const std::vector<std::string> want = {"10.png", "9.png",      "A.png",     "Photo.PNG", "a.png",
                                         "b.png",  "folder.png", "scan.Jpeg", "Ä.gif"};
  EXPECT_EQ(list_library_files(dir.path().toStdString()), want);
}

TEST(ImageLibrary, ThumbnailSizes) {
  struct Case {
    int w, h, max, tw, th;
  };
  // The longer side shrinks to the limit and the other follows, rounded: 100x10 in 48 gives 4.8,
  // hence 5. A side never drops to zero: 10x1000 would give 0.48 and becomes 1. Pictures that
  // already fit, such as 16x16, are not enlarged.
  const Case cases[] = {{200, 100, 48, 48, 24}, {16, 16, 48, 16, 16}, {48, 48, 40, 40, 40},
                        {48, 24, 40, 40, 20},   {100, 10, 48, 48, 5}, {10, 1000, 48, 1, 48},
                        {49, 48, 48, 48, 47},   {48, 10, 48, 48, 10}};
  for (const Case& c : cases)
    EXPECT_EQ(thumbnail_size(c.w, c.h, c.max, c.max), std::make_pair(c.tw, c.th)) << c.w << "x" << c.h;
}

TEST(ImageLibrary, IndexIsWrittenInTheProgramsForm) {
  QTemporaryDir dir;
  const std::string d = dir.path().toStdString();
  // No index file exists yet, which counts as an empty index and not as a broken one.
  LibraryIndex idx = load_meta(d);
  EXPECT_FALSE(idx.broken);
  ASSERT_TRUE(save_meta(d, idx));
  EXPECT_EQ(read(dir.filePath("_meta.json")), "{}");
  // Entries are written in the order they were added, so "router.png" stays ahead of "a.png"
  // without any sorting.
  idx.map["router.png"] = "Büro-Router";
  idx.map["a.png"] = "A";
  ASSERT_TRUE(save_meta(d, idx));
  EXPECT_EQ(read(dir.filePath("_meta.json")),
            "{\r\n  \"router.png\": \"Büro-Router\",\r\n  \"a.png\": \"A\"\r\n}");
  EXPECT_EQ(display_name(load_meta(d), "router.png"), "Büro-Router");
  // Keys are case-sensitive: "Router.png" finds no entry, so its stem serves as the name.
  EXPECT_EQ(display_name(load_meta(d), "Router.png"), "Router");

  EXPECT_TRUE(idx.kept_notice.empty());
}

// A broken index reads as empty; the next write keeps it beside the new one instead of refusing for ever.
TEST(ImageLibrary, ABrokenIndexIsKeptAsideAndReplacedOnTheNextWrite) {
  QTemporaryDir dir;
  const std::string d = dir.path().toStdString();
  // All cases run in one folder, so the files kept earlier are still there and the suffix counts
  // up: .broken, .broken.1, .broken.2. Reordering the cases changes the expected names. Valid JSON
  // that is not an object and an object behind a byte-order mark count as damage too.
  const struct {
    const char* damaged;
    const char* kept_as;
    const char* lang;
  } cases[] = {
      {"{broken", "_meta.json.broken", "de"},
      {"[1, 2]", "_meta.json.broken.1", "en"},
      {"\xEF\xBB\xBF{}", "_meta.json.broken.2", "de"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.damaged);
    set_language(c.lang);
    put_text(dir.filePath("_meta.json"), c.damaged);
    LibraryIndex bad = load_meta(d);
    EXPECT_TRUE(bad.broken);
    EXPECT_TRUE(bad.map.empty());
    EXPECT_EQ(display_name(bad, "router.png"), "router");
    bad.map["x.png"] = "x";
    ASSERT_TRUE(save_meta(d, bad));
    EXPECT_EQ(read(dir.filePath(c.kept_as)), c.damaged);
    EXPECT_EQ(read(dir.filePath("_meta.json")), "{\r\n  \"x.png\": \"x\"\r\n}");
    const std::string kept = dir.filePath(c.kept_as).toStdString();
    EXPECT_EQ(bad.kept_notice, std::string(c.lang) == "en"
                                   ? "The library's name list could not be read. It was kept as \"" + kept +
                                         "\" and replaced by a new one."
                                   : "Die Namensliste der Bibliothek war nicht lesbar. Sie wurde als „" +
                                         kept + "“ aufbewahrt und durch eine neue ersetzt.");
    // Written once, the index is sound again: a second write says nothing and keeps nothing more.
    EXPECT_FALSE(bad.broken);
    // Emptied by hand, so that a notice found after the second write could only come from that
    // write.
    bad.kept_notice.clear();
    bad.map["y.png"] = "y";
    ASSERT_TRUE(save_meta(d, bad));
    EXPECT_TRUE(bad.kept_notice.empty());
    EXPECT_EQ(display_name(load_meta(d), "y.png"), "y");
  }
  set_language("de");
  // Three kept files plus the current index; the second writes have added nothing.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 4u);

  // A broken file that cannot be moved aside (here: gone meanwhile) is never written over.
  put_text(dir.filePath("_meta.json"), "{broken");
  // Loaded while the damaged file still exists, so the index carries the broken flag into a write
  // that finds nothing to move aside.
  LibraryIndex bad = load_meta(d);
  ASSERT_TRUE(QFile::remove(dir.filePath("_meta.json")));
  EXPECT_FALSE(save_meta(d, bad));
  EXPECT_FALSE(QFile::exists(dir.filePath("_meta.json")));
}

TEST(ImageLibrary, ImportCopiesPicturesRefusesOthersAndAsksBeforeReplacing) {
  QTemporaryDir src, lib;
  const std::string l = lib.path().toStdString();
  put_png(src.filePath("router.png"), 10, 10);
  put_text(src.filePath("fake.png"), "not a picture");

  ImportCheck c = import_into_library(l, src.filePath("router.png").toStdString());
  EXPECT_EQ(c.state, ImportState::copied);
  EXPECT_EQ(read(lib.filePath("router.png")), read(src.filePath("router.png")));
  // The same bytes again, and the library's own file, need no question.
  EXPECT_EQ(import_into_library(l, src.filePath("router.png").toStdString()).state, ImportState::same_file);
  EXPECT_EQ(import_into_library(l, lib.filePath("router.png").toStdString()).state, ImportState::same_file);

  EXPECT_EQ(import_into_library(l, src.filePath("fake.png").toStdString()).state, ImportState::not_picture);
  EXPECT_FALSE(QFile::exists(lib.filePath("fake.png")));

  // Same name, different bytes: now the import answers "exists" and leaves the library's copy
  // untouched until it is called again with true.
  put_png(src.filePath("router.png"), 20, 20, Qt::blue);
  const std::string old_bytes = read(lib.filePath("router.png"));
  EXPECT_EQ(import_into_library(l, src.filePath("router.png").toStdString()).state, ImportState::exists);
  EXPECT_EQ(read(lib.filePath("router.png")), old_bytes);
  EXPECT_EQ(import_into_library(l, src.filePath("router.png").toStdString(), true).state,
            ImportState::copied);
  EXPECT_EQ(read(lib.filePath("router.png")), read(src.filePath("router.png")));
}

// A library on a disk that fills up part-way through the picture: nothing is kept, and the import says why.
TEST(ImageLibrary, ImportIntoAFullLibraryKeepsNoPartOfThePicture) {
  QTemporaryDir src, lib;
  const std::string l = lib.path().toStdString();
  put_png(src.filePath("gross.png"), 10, 10);
  {
    // A valid picture followed by padding, as large as a photograph.
    QFile f(src.filePath("gross.png"));
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write(QByteArray(3 << 20, '\0'));
  }
  // Every limit lies below the 3 MiB of padding, from no byte at all to 2 MiB plus 12345 bytes, so
  // the copy breaks off at different depths, once away from a round size.
  for (const rlim_t room : {rlim_t{0}, rlim_t{4096}, rlim_t{1} << 20, (rlim_t{2} << 20) + 12345}) {
    ImportCheck c{};
    {
      // The limit lasts only for this inner block. The checks below and the last import, which
      // must succeed with the same source, run without it.
      testing::DiskFull full(room);
      c = import_into_library(l, src.filePath("gross.png").toStdString());
    }
    EXPECT_EQ(c.state, ImportState::failed) << room;
    EXPECT_NE(c.error.find("„gross.png“ konnte nicht kopiert werden"), std::string::npos) << c.error;
    EXPECT_NE(c.error.find(testing::DiskFull::reason()), std::string::npos) << c.error;
    EXPECT_TRUE(QDir(lib.path()).isEmpty()) << room;
  }
  EXPECT_EQ(import_into_library(l, src.filePath("gross.png").toStdString()).state, ImportState::copied);
  EXPECT_EQ(read(lib.filePath("gross.png")), read(src.filePath("gross.png")));
}

TEST(ImageLibrary, DeleteDropsTheEntryOnlyWhenTheFileIsGone) {
  QTemporaryDir lib;
  const std::string l = lib.path().toStdString();
  put_png(lib.filePath("a.png"), 4, 4);
  LibraryIndex idx;
  idx.map["a.png"] = "Alpha";
  // An entry without a file, to show that deleting a picture that has already vanished still
  // cleans up the index.
  idx.map["gone.png"] = "Gone";
  ASSERT_TRUE(save_meta(l, idx));
  EXPECT_TRUE(delete_from_library(l, "a.png"));
  EXPECT_FALSE(QFile::exists(lib.filePath("a.png")));
  EXPECT_EQ(read(lib.filePath("_meta.json")), "{\r\n  \"gone.png\": \"Gone\"\r\n}");
  EXPECT_TRUE(delete_from_library(l, "gone.png"));  // already gone: the entry goes
  EXPECT_EQ(read(lib.filePath("_meta.json")), "{}");
  // A folder of that name cannot be removed like a file: it stays, and so would its entry.
  QDir(lib.path()).mkpath("keep.png/inner");
  EXPECT_FALSE(delete_from_library(l, "keep.png"));
}

TEST(ImageLibrary, LibraryIconIsTheThumbnail) {
  QTemporaryDir lib;
  put_png(lib.filePath("wide.png"), 200, 100);
  // The 200x100 picture comes back as base64 at 48x24, the size the thumbnail rule gives for a
  // limit of 48.
  std::optional<std::string> b64 = library_icon_b64(lib.path().toStdString(), "wide.png");
  ASSERT_TRUE(b64);
  std::optional<QImage> img = image_from_base64(*b64);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->size(), QSize(48, 24));
  put_text(lib.filePath("broken.png"), "no");
  EXPECT_FALSE(library_icon_b64(lib.path().toStdString(), "broken.png"));
}

TEST(Categories, AddAndDelete) {
  // The list holds one category more than the rows show: nine rows here, yet 11 entries remain
  // below after two additions and one removal, so it starts with ten. A row number is therefore
  // not an index into the list.
  std::vector<std::string> list(std::begin(Node::BUILTIN_KATEGORIEN), std::end(Node::BUILTIN_KATEGORIEN));
  EXPECT_EQ(kategorie_rows(list).front(), "🔒 Switch");
  EXPECT_EQ(kategorie_rows(list).size(), 9u);
  struct Case {
    const char* typed;
    bool added;
    const char* status;
  };
  // The cases build on each other through the shared list. Outer blanks are trimmed and inner ones
  // kept, blank input is refused without a message, and "switch" differs from "Switch" by case.
  const Case cases[] = {{"   ", false, ""},
                        {"  Server ", false, "Kategorie 'Server' existiert bereits."},
                        {"switch", true, "Kategorie 'switch' hinzugefügt."},
                        {" NVR  Box ", true, "Kategorie 'NVR  Box' hinzugefügt."},
                        {"NVR  Box", false, "Kategorie 'NVR  Box' existiert bereits."}};
  for (const Case& c : cases) {
    const KategorieAdd r = add_kategorie(list, c.typed);
    EXPECT_EQ(r.added, c.added) << c.typed;
    EXPECT_EQ(r.status, c.status) << c.typed;
  }
  EXPECT_EQ(kategorie_rows(list).back(), "   NVR  Box");
  EXPECT_EQ(kategorie_of_row(list, 0), "Switch");
  // Row 9 is the first one after the nine built-in rows, so it maps to the first category added.
  EXPECT_EQ(kategorie_of_row(list, 9), "switch");
  EXPECT_FALSE(remove_kategorie(list, "Switch"));
  EXPECT_TRUE(remove_kategorie(list, "switch"));
  EXPECT_EQ(list.size(), 11u);
  EXPECT_EQ(kategorie_standard_warning("Router"),
            "'Router' ist eine Standard-Kategorie und kann nicht gelöscht werden.");
}

}  // namespace
}  // namespace kolvera

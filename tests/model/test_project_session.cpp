/*
 * Drives ProjectSession through new, open, save, close, undo snapshots and autosave, with real
 * files in a temporary folder and scripted answers in place of a user. A test queues the answers,
 * runs a command and then checks the boxes shown, the window texts, the list of events the hooks
 * filled and the bytes on disk. Where a command is refused or fails, state() is taken before and
 * compared afterwards. Answers must be queued before the command that asks for them, and boxes and
 * events of the preparation cleared before it runs.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <deque>

#include "common/errors.h"
#include "common/files.h"
#include "common/paths.h"
#include "model/project_session.h"
#include "support/disk_full.h"
#include "support/scripted_ports.h"

namespace kolvera {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Scripted answers; a question or dialog nobody scripted fails the test and is cancelled.
struct FakeFiles : FileChooser {
  // Two kinds of nothing: an empty queue means no dialog was expected and fails the test, while a
  // queued nullopt is the user pressing Cancel.
  std::deque<std::optional<std::string>> open_answers, save_answers;
  std::vector<OpenFileRequest> opens;
  std::vector<SaveFileRequest> saves;

  std::optional<std::string> open_file(const OpenFileRequest& r) override {
    // Recorded before the queue is looked at, so a test can inspect the request of an unexpected
    // dialog as well.
    opens.push_back(r);
    if (open_answers.empty()) {
      ADD_FAILURE() << "unexpected open dialog";
      return std::nullopt;
    }
    // A copy, taken before pop_front destroys the element that front() refers to.
    auto a = open_answers.front();
    open_answers.pop_front();
    return a;
  }
  std::optional<std::string> save_file(const SaveFileRequest& r) override {
    saves.push_back(r);
    if (save_answers.empty()) {
      ADD_FAILURE() << "unexpected save dialog";
      return std::nullopt;
    }
    auto a = save_answers.front();
    save_answers.pop_front();
    return a;
  }
};

// Stands in for both the status line and the title bar, which is why the fixture passes the same
// object twice when it builds the session.
struct FakeWindow : StatusLine, WindowTitle {
  std::string status, title = "Kolvera";
  // busy_depth is the number of begin_busy calls still open and must be back at 0 after a command.
  // busy_spans counts the stretches seen from outside, however deeply they nest.
  int busy_depth = 0, busy_spans = 0;
  void show_status(const std::string& s) override { status = s; }
  void begin_busy() override {
    // The old depth decides: going from 0 to 1 opens a new span, a nested call from 1 to 2 does
    // not.
    if (busy_depth++ == 0) ++busy_spans;
  }
  void end_busy() override { --busy_depth; }
  void set_window_title(const std::string& t) override { title = t; }
};

// A failed read comes back as its reason in angle brackets, so a comparison with the expected
// content fails and prints why, and no test reads the value of a failed result.
std::string slurp(const std::string& path) {
  Result<std::string> r = read_file(path);
  return r ? *r : "<" + r.error() + ">";
}

// A failed ASSERT leaves only this helper; the calling test is marked as failed but runs on.
void spit(const std::string& path, std::string_view bytes) {
  ASSERT_TRUE(write_file_atomic(path, bytes).ok());
}

using kolvera::testing::DiskFull;

// A folder the process may not write to; tests that need one skip when it is not enforced (root).
bool make_read_only(const std::string& dir) {
  // Without the write permission no entry can be created in the folder. On success it stays that
  // way, so the caller has to give the permission back before the temporary folder can be removed.
  QFile::setPermissions(QString::fromStdString(dir), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  // Permission bits alone prove nothing for a user they do not bind, so the answer comes from
  // trying to create a file.
  QFile probe(QString::fromStdString(dir + "/probe"));
  if (probe.open(QIODevice::WriteOnly)) {
    probe.close();
    probe.remove();
    return false;
  }
  return true;
}

// Tests compare files with this text byte for byte to show that nothing was written. Its device
// records leave out members a save would add, so a rewrite would be noticed. Only "Core" has an
// icon, which makes one the expected number of icons after a load, and node_id equals the highest
// id in use.
const char* kSmallProject = R"({
  "project": {"kunde": "Müller GmbH", "revision": "B"},
  "nodes": [
    {"id": 3, "x": 10, "y": 20, "name": "Core", "icon_b64": "aWNvbg=="},
    {"id": 4, "x": 50, "y": 20, "name": "Edge"}
  ],
  "node_id": 4
})";

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    boxes.window_busy = &window.busy_depth;
    boxes.strict = true;
    ASSERT_TRUE(tmp.isValid());
    root = tmp.path().toStdString();
    user = root + "/user";
    // The hooks write plain texts into one list, so that tests can check the order across
    // different hooks. The origin goes into the text because a file and an undo snapshot report
    // through the same hook.
    hooks.after_load = [this](const std::vector<DeviceIcon>& icons, LoadOrigin o) {
      events.push_back(o == LoadOrigin::file ? "after_load(file)" : "after_load(snapshot)");
      loaded_icons = icons;
    };
    hooks.after_new = [this] { events.push_back("after_new"); };
    hooks.after_open = [this] { events.push_back("after_open"); };
    hooks.push_recent = [this](const std::string& p) { events.push_back("push_recent " + p); };
    hooks.forget_recent = [this](const std::string& p) { events.push_back("forget_recent " + p); };
    hooks.save_config = [this] { events.push_back("save_config"); };
    // The user folder is created when the session asks for it and not here. A test that needs it
    // earlier has to call make_dirs(user) itself.
    session = std::make_unique<ProjectSession>(files, boxes, window, window, hooks, [this] {
      make_dirs(user);
      return user;
    });
  }

  std::string path(const std::string& name) const { return root + "/" + name; }

  // A project with one device, written to `name` and opened.
  std::string open_fixture(const std::string& name = "plan.kvx") {
    // Opens through open_path, so no dialog answer is used up. EXPECT is used because ASSERT
    // cannot return from a function with a value. Boxes and events are cleared afterwards, but the
    // window's status and its busy_spans still carry the traces of this opening.
    const std::string p = path(name);
    spit(p, kSmallProject);
    EXPECT_TRUE(session->open_path(p));
    boxes.shown.clear();
    events.clear();
    return p;
  }

  // What must not change when a command fails.
  struct Snapshot {
    // The document is held as its JSON text, so a change to any written member counts, while the
    // revision number does not. The status text belongs to it too: a failed command may not even
    // announce itself there.
    std::string doc, title, status;
    std::optional<std::string> file_path;
    bool modified;
    bool operator==(const Snapshot&) const = default;
    friend void PrintTo(const Snapshot& s, std::ostream* os) {
      *os << "{title '" << s.title << "', status '" << s.status << "', path '"
          << s.file_path.value_or("<none>") << "', modified " << s.modified << ", doc "
          << s.doc.substr(0, 120) << "}";
    }
  };
  Snapshot state() const {
    // The values are matched to the members by position. Three of them are strings, so a changed
    // order would compile and compare the wrong things in the failure output.
    return {project_data(session->doc(), JsonWriter::Style::Compact), window.title, window.status,
            session->file_path(), session->modified()};
  }

  QTemporaryDir tmp;
  std::string root, user;
  FakeFiles files;
  kolvera::testing::ScriptedBoxes boxes;
  FakeWindow window;
  SessionHooks hooks;
  // Declared after the files, boxes, window and hooks it was given, and therefore destroyed before
  // them.
  std::unique_ptr<ProjectSession> session;
  std::vector<std::string> events;
  std::vector<DeviceIcon> loaded_icons;
};

// --- New ---------------------------------------------------------------------------------------------

TEST_F(SessionTest, NewAsksEvenForAnUnchangedProjectAndNoKeepsEverything) {
  // The fixture leaves the project unmodified, so the question below cannot come from unsaved
  // changes: New asks in any case.
  open_fixture();
  const Snapshot before = state();
  boxes.yes_no = {false};
  EXPECT_FALSE(session->new_project());
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].title, "Neues Projekt");
  EXPECT_EQ(boxes.shown[0].text, "Aktuellen Plan verwerfen?");
  EXPECT_EQ(state(), before);
  EXPECT_TRUE(events.empty());
}

TEST_F(SessionTest, NewGivesAnEmptyProjectWithoutFile) {
  open_fixture();
  session->mark_modified();
  // Taken before the command because the revision must keep rising across the change of project.
  // The id counters, in contrast, start over.
  const std::uint64_t old_revision = session->doc().revision();
  boxes.yes_no = {true};
  ASSERT_TRUE(session->new_project());

  const Document& d = session->doc();
  EXPECT_TRUE(d.nodes.empty());
  EXPECT_EQ(d.project, Project{});
  EXPECT_EQ(d.project.revision, "A");
  EXPECT_EQ(d.counters, IdCounters{});
  EXPECT_GT(d.revision(), old_revision);  // caches keyed by revision rebuild
  EXPECT_FALSE(session->file_path());
  EXPECT_FALSE(session->modified());
  EXPECT_EQ(window.title, "Kolvera");
  EXPECT_EQ(window.status, "Neues Projekt.");
  EXPECT_THAT(events, ElementsAre("after_new"));
  // The first device of the new project gets id 1, although the project before it had already used
  // ids up to 4.
  EXPECT_EQ(session->doc().add_node(Num(0), Num(0)).id, 1);
}

// --- Open --------------------------------------------------------------------------------------------

TEST_F(SessionTest, OpenLoadsTheFileAndBindsTheWindowToIt) {
  const std::string p = path("plan.kvx");
  spit(p, kSmallProject);
  files.open_answers = {p};
  ASSERT_TRUE(session->open());

  ASSERT_EQ(files.opens.size(), 1u);
  EXPECT_EQ(files.opens[0].title, "Projekt öffnen");
  EXPECT_EQ(files.opens[0].filters,
            (std::vector<FileFilter>{{"Kolvera", "*.kvx"}, {"JSON", "*.json"}, {"Alle", "*"}}));
  EXPECT_EQ(files.opens[0].start_dir, user);  // nothing opened or saved yet in this run
  EXPECT_TRUE(boxes.shown.empty());           // an unchanged project is dropped without a question

  EXPECT_EQ(session->doc().project.kunde, "Müller GmbH");
  EXPECT_EQ(session->doc().nodes.size(), 2u);
  EXPECT_EQ(session->file_path(), p);
  EXPECT_FALSE(session->modified());
  EXPECT_EQ(window.title, "Kolvera – plan.kvx");
  EXPECT_EQ(window.status, "Geöffnet: " + p);
  EXPECT_EQ(window.busy_spans, 1);  // reading and loading under the busy cursor
  EXPECT_EQ(window.busy_depth, 0);
  // The order matters: the file enters the recent list only after its content has loaded, so a
  // file that fails to load never gets there, and after_open comes last, when document and list
  // are both in place.
  EXPECT_THAT(events, ElementsAre("after_load(file)", "push_recent " + p, "after_open"));
  // The icons go to the filing as the records carry them.
  EXPECT_THAT(loaded_icons, ElementsAre(DeviceIcon{"aWNvbg==", "Core"}));
}

// The start folder follows the last successful open or save, whichever it was. Every dialog here
// is cancelled, so the checks themselves cannot move it.
TEST_F(SessionTest, OpenStartsInTheFolderLastUsedInThisRun) {
  // Before anything was opened or saved: the user's data folder.
  files.open_answers = {std::nullopt};
  EXPECT_FALSE(session->open());
  EXPECT_EQ(files.opens.back().start_dir, user);

  // After a save elsewhere: that file's folder.
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(root + "/jobs/site")));
  const std::string saved = root + "/jobs/site/plan.kvx";
  // Writes directly to a path, without a dialog. That alone moves the start folder to
  // root/jobs/site.
  ASSERT_TRUE(session->write(saved));
  files.open_answers = {std::nullopt};
  EXPECT_FALSE(session->open());
  EXPECT_EQ(files.opens.back().start_dir, root + "/jobs/site");

  // A failed write does not move it; a file opened from another folder does.
  EXPECT_FALSE(session->write(root + "/missing/plan.kvx"));
  boxes.shown.clear();
  const std::string other = open_fixture("other.kvx");
  files.open_answers = {std::nullopt};
  EXPECT_FALSE(session->open());
  EXPECT_EQ(files.opens.back().start_dir, root);
  EXPECT_EQ(other, root + "/other.kvx");
}

TEST_F(SessionTest, OpenStartsWithTheDialogDefaultWhenTheUserFolderCannotBeMade) {
  // A session of its own, whose folder function throws. The exception must end inside open(): the
  // dialog still comes, with an empty start folder, and no error box is shown, since a missing
  // suggestion does not stop the user from choosing a file.
  ProjectSession broken(files, boxes, window, window, {},
                        []() -> std::string { throw FolderError("no home"); });
  files.open_answers = {std::nullopt};
  EXPECT_FALSE(broken.open());
  EXPECT_EQ(files.opens.back().start_dir, "");
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(SessionTest, OpenCancelledChangesNothing) {
  open_fixture();
  const Snapshot before = state();
  files.open_answers = {std::nullopt};
  EXPECT_FALSE(session->open());
  EXPECT_EQ(state(), before);
  EXPECT_TRUE(events.empty());
}

TEST_F(SessionTest, OpenAsksAboutUnsavedChangesFirst) {
  const std::string old_file = open_fixture("old.kvx");
  const std::string other = path("other.kvx");
  spit(other, R"({"project": {"kunde": "Other"}})");
  session->mark_modified();

  // Cancel: no file dialog, nothing changes.
  boxes.yes_no_cancel = {Answer::cancel};
  // No open answer is queued at this point, so a file dialog coming before the question, or in
  // spite of Cancel, would fail the test.
  EXPECT_FALSE(session->open());
  EXPECT_TRUE(files.opens.empty());
  EXPECT_EQ(boxes.shown.back().title, "Ungespeicherte Änderungen");
  EXPECT_EQ(boxes.shown.back().text, "Es gibt ungespeicherte Änderungen.\nJetzt speichern?");
  EXPECT_TRUE(session->modified());

  // No: the changes are dropped and the other file opens.
  boxes.yes_no_cancel = {Answer::no};
  files.open_answers = {other};
  EXPECT_TRUE(session->open());
  EXPECT_EQ(session->doc().project.kunde, "Other");
  // The old file still has its first content, which tells "No" apart from a silent save.
  EXPECT_EQ(slurp(old_file), kSmallProject);  // not saved
}

// Answering Yes makes the save a condition for going on. When it fails, the open dialog must not
// appear, or the edit would be lost with the next file. The order of boxes, question first and
// error second, shows how far the command got.
TEST_F(SessionTest, OpenWhoseSaveFailsStaysOnTheCurrentProject) {
  const std::string p = open_fixture();
  session->doc().project.kunde = "edited";
  session->mark_modified();
  const Snapshot before = state();
  boxes.yes_no_cancel = {Answer::yes};
  {
    // The disk counts as full only inside these braces, so the checks below and the removal of the
    // temporary folder work normally.
    DiskFull full;
    EXPECT_FALSE(session->open());
  }
  EXPECT_TRUE(files.opens.empty());
  EXPECT_EQ(state(), before);
  EXPECT_EQ(slurp(p), kSmallProject);
  EXPECT_THAT(boxes.kinds(), ElementsAre("yes_no_cancel", "error"));
}

// One file that cannot be opened. The fields are filled by position, so each case has to name
// `special` even where it is none, in order to reach `reason`. For a folder or a missing file the
// content is not used.
struct BadFile {
  const char* label;
  std::string content;  // written to the file unless `special` says otherwise
  enum Special { none, folder, missing } special = none;
  const char* reason;  // a part of the error box text that says why
};

// A file that does not open: one error box with the reason; the current project, its path and the title
// stay, and no window work runs.
TEST_F(SessionTest, BadFilesShowTheirReasonAndChangeNothing) {
  const std::vector<BadFile> cases = {
      {"broken JSON", R"({"project": {"kunde": "x"})", BadFile::none, "Ungültiges JSON"},
      {"byte-order mark", "\xEF\xBB\xBF{}", BadFile::none, "Byte-Order"},
      {"not an object", "[1, 2]", BadFile::none, "kein JSON-Objekt"},
      {"nodes not a list", R"({"nodes": {"id": 1}})", BadFile::none, "„nodes“ muss eine Liste sein"},
      {"text member holds a list", R"({"nodes": [{"id": 1, "x": 0, "y": 0, "name": ["a"]}]})", BadFile::none,
       "nodes[0] (id 1)"},
      {"counter holds a text", R"({"node_id": "sieben"})", BadFile::none, "node_id"},
      {"empty file", "", BadFile::none, "Ungültiges JSON"},
      {"a folder", "", BadFile::folder, "Ordner"},
      {"missing", "", BadFile::missing, "nicht gefunden"},
      {"missing, non-ASCII path", "", BadFile::missing, "Prüfstück Ø"},
  };
  open_fixture();
  // This edit exists only in memory, so state() would also notice if the session dropped the
  // document and loaded the old file again.
  session->doc().project.info = "unsaved edit";
  session->mark_modified();
  const Snapshot before = state();

  // Gives each case a path of its own: bad0.kvx for the first, bad7.kvx for the folder. With one
  // shared name, the file of an earlier case would stand where a later one needs a folder or
  // nothing at all.
  int n = 0;
  for (const BadFile& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string p =
        path("bad" + std::to_string(n++) + (c.special == BadFile::missing ? " Prüfstück Ø.kvx" : ".kvx"));
    if (c.special == BadFile::none) spit(p, c.content);
    if (c.special == BadFile::folder) {
      ASSERT_TRUE(QDir().mkpath(QString::fromStdString(p)));
    }
    boxes.shown.clear();
    events.clear();

    EXPECT_FALSE(session->open_path(p));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, "error");
    EXPECT_EQ(boxes.shown[0].title, "Fehler");
    EXPECT_THAT(boxes.shown[0].text, StartsWith("Laden fehlgeschlagen:\n"));
    EXPECT_THAT(boxes.shown[0].text, HasSubstr(c.reason));
    EXPECT_EQ(state(), before);
    EXPECT_TRUE(events.empty());
  }
}

TEST_F(SessionTest, UnreadableFileIsRefused) {
  const std::string dir = path("locked");
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir)));
  const std::string p = dir + "/plan.kvx";
  spit(p, kSmallProject);
  QFile::setPermissions(QString::fromStdString(p), QFileDevice::WriteOwner);
  // Tried with the same function the other helpers read with: where it succeeds in spite of the
  // permissions, the test has nothing to show and is skipped.
  if (read_file(p).ok()) GTEST_SKIP() << "read permissions are not enforced for this user";
  const Snapshot before = state();
  EXPECT_FALSE(session->open_path(p));
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_THAT(boxes.shown[0].text, StartsWith("Laden fehlgeschlagen:\nDatei kann nicht gelesen werden"));
  EXPECT_EQ(state(), before);
  // The busy cursor has to end on the failing path as well, or the window would keep it after the
  // error box.
  EXPECT_EQ(window.busy_depth, 0);
}

// Umlauts, a dash and East Asian characters appear in the folder as well as in the file name.
// Opening, the title and the save must all treat the path as the same UTF-8 text; a conversion
// through another encoding would miss the file or write a second one.
TEST_F(SessionTest, NonAsciiPathsOpenAndSave) {
  const std::string dir = path("Projekte ä/Kunde – Ø 東京");
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir)));
  const std::string p = dir + "/Plan ü.kvx";
  spit(p, kSmallProject);
  ASSERT_TRUE(session->open_path(p));
  EXPECT_EQ(window.title, "Kolvera – Plan ü.kvx");
  session->doc().project.info = "neu";
  session->mark_modified();
  ASSERT_TRUE(session->save());
  EXPECT_EQ(slurp(p), project_data(session->doc(), JsonWriter::Style::Indented));
  EXPECT_TRUE(boxes.shown.empty());
}

// --- Open recent -------------------------------------------------------------------------------------

TEST_F(SessionTest, OpenRecentOfAMissingFileWarnsAndDropsItWithoutTouchingTheProject) {
  open_fixture();
  session->mark_modified();
  const Snapshot before = state();
  const std::string gone = path("gone.kvx");
  EXPECT_FALSE(session->open_recent(gone));
  ASSERT_EQ(boxes.shown.size(), 1u);  // no question about the changes: nothing is dropped
  EXPECT_EQ(boxes.shown[0].kind, "warning");
  EXPECT_EQ(boxes.shown[0].title, "Nicht gefunden");
  EXPECT_EQ(boxes.shown[0].text, "Datei nicht mehr vorhanden:\n" + gone);
  EXPECT_THAT(events, ElementsAre("forget_recent " + gone));
  EXPECT_EQ(state(), before);
}

// The recent entry exists here, so opening it would drop the changes and the usual question
// applies. Cancel keeps the old document, No goes on without saving.
TEST_F(SessionTest, OpenRecentAsksAboutUnsavedChangesThenOpens) {
  open_fixture();
  const std::string other = path("other.kvx");
  spit(other, R"({"project": {"firma": "Other"}})");
  session->mark_modified();
  boxes.yes_no_cancel = {Answer::cancel};
  EXPECT_FALSE(session->open_recent(other));
  EXPECT_EQ(session->doc().project.kunde, "Müller GmbH");

  boxes.yes_no_cancel = {Answer::no};
  EXPECT_TRUE(session->open_recent(other));
  EXPECT_EQ(session->doc().project.firma, "Other");
  EXPECT_EQ(session->file_path(), other);
}

// The counterpart of the missing file: this one exists but does not parse. The empty event list
// shows both that its entry is not forgotten and that it is not moved up by a push.
TEST_F(SessionTest, OpenRecentThatDoesNotLoadKeepsItsEntry) {
  const std::string p = path("broken.kvx");
  spit(p, "{");
  EXPECT_FALSE(session->open_recent(p));
  EXPECT_THAT(boxes.kinds(), ElementsAre("error"));
  EXPECT_TRUE(events.empty());
}

// --- Save and save as --------------------------------------------------------------------------------

TEST_F(SessionTest, SaveWritesTheFileFormAndBindsTheWindow) {
  const std::string p = open_fixture();
  // Gives the file and the document different content, so the comparison after the save cannot
  // succeed on the old bytes.
  session->doc().add_node(Num(1), Num(2), "Neu");
  session->mark_modified();
  ASSERT_TRUE(session->save());
  EXPECT_TRUE(files.saves.empty());
  EXPECT_EQ(slurp(p), project_data(session->doc(), JsonWriter::Style::Indented));
  EXPECT_FALSE(session->modified());
  EXPECT_EQ(window.title, "Kolvera – plan.kvx");
  EXPECT_EQ(window.status, "Gespeichert: " + p);
  EXPECT_EQ(window.busy_depth, 0);
  EXPECT_GE(window.busy_spans, 2);  // the opening and the save
  EXPECT_THAT(events, ElementsAre("push_recent " + p));
}

TEST_F(SessionTest, SaveWithoutFileRunsSaveAsInTheCustomersFolder) {
  session->doc().project.kunde = "Halle 7: Nord";
  session->doc().add_node(Num(0), Num(0));
  session->mark_modified();
  const std::string folder = user + "/Projekte/Halle 7_ Nord";
  // The test does not create this folder. The session has to make it before it shows the dialog,
  // otherwise the write to the answered path would fail.
  files.save_answers = {folder + "/Anlage"};
  ASSERT_TRUE(session->save());

  ASSERT_EQ(files.saves.size(), 1u);
  const SaveFileRequest& r = files.saves[0];
  EXPECT_EQ(r.title, "Speichern unter");
  EXPECT_EQ(r.filters, (std::vector<FileFilter>{{"Kolvera", "*.kvx"}, {"JSON", "*.json"}}));
  EXPECT_EQ(r.start_dir, folder);
  EXPECT_EQ(r.proposed_name, "Halle 7_ Nord.kvx");
  EXPECT_EQ(r.default_extension, ".kvx");
  // A name given without extension gets the default one.
  EXPECT_EQ(session->file_path(), folder + "/Anlage.kvx");
  EXPECT_EQ(slurp(folder + "/Anlage.kvx"), project_data(session->doc(), JsonWriter::Style::Indented));
  EXPECT_EQ(window.title, "Kolvera – Anlage.kvx");
}

// The file name is chosen to differ from the customer's, so a proposal taken from the open file
// would be seen at once.
TEST_F(SessionTest, SaveAsProposesTheCustomersNameNotTheCurrentFile) {
  open_fixture("whatever.kvx");
  files.save_answers = {std::nullopt};
  const Snapshot before = state();
  EXPECT_FALSE(session->save_as());
  ASSERT_EQ(files.saves.size(), 1u);
  EXPECT_EQ(files.saves[0].proposed_name, "Müller GmbH.kvx");
  EXPECT_EQ(files.saves[0].start_dir, user + "/Projekte/Müller GmbH");
  // Cancelled: the folder stays, nothing else happens.
  EXPECT_TRUE(QFileInfo(QString::fromStdString(files.saves[0].start_dir)).isDir());
  EXPECT_EQ(state(), before);
  EXPECT_TRUE(events.empty());
}

TEST_F(SessionTest, SaveAsReportsAProjectFolderThatCannotBeMade) {
  // The session would create the user folder only when asked, but the file placed below needs it
  // now.
  make_dirs(user);
  // A plain file named like the folder, so that creating the folder must fail. The dialog may not
  // open then, as it would have no folder to start in.
  spit(user + "/Projekte", "a file in the way");
  session->mark_modified();
  const Snapshot before = state();
  EXPECT_FALSE(session->save_as());
  EXPECT_TRUE(files.saves.empty());
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].title, "Fehler");
  EXPECT_THAT(boxes.shown[0].text, StartsWith("Speichern fehlgeschlagen:\n"));
  EXPECT_THAT(boxes.shown[0].text, HasSubstr("Projekte"));
  EXPECT_EQ(state(), before);
}

struct BadTarget {
  const char* label;
  std::string name;  // below the temp folder
  const char* reason;
};

// A write that fails: the error box with the reason, and path, flag and title as they were.
TEST_F(SessionTest, FailedWritesLeaveTheProjectModified) {
  // Used as a parent folder further down: a path below a plain file cannot exist. Both obstacles
  // are set up before the snapshot is taken.
  spit(path("afile"), "x");
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(path("a folder.kvx"))));
  const std::vector<BadTarget> cases = {
      {"target is a folder", "a folder.kvx", "Ordner"},
      {"folder missing", "nowhere/plan.kvx", "nowhere/plan.kvx"},
      {"parent is a file", "afile/plan.kvx", "afile/plan.kvx"},
  };
  const std::string p = open_fixture();
  session->mark_modified();
  const Snapshot before = state();
  for (const BadTarget& c : cases) {
    SCOPED_TRACE(c.label);
    boxes.shown.clear();
    // Goes to the write directly, so that no dialog answers are needed and the path reaches it
    // unchanged. The project is bound to plan.kvx all the while and has to stay so after each
    // failure.
    EXPECT_FALSE(session->write(path(c.name)));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].title, "Fehler");
    EXPECT_THAT(boxes.shown[0].text, StartsWith("Speichern fehlgeschlagen:\n"));
    EXPECT_THAT(boxes.shown[0].text, HasSubstr(c.reason));
    EXPECT_EQ(state(), before);
  }
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(slurp(p), kSmallProject);
}

// The new content must not touch the old file until it is completely written. With a write
// straight into plan.kvx, a full disk would leave it cut short, and the comparison with the
// original text would fail.
TEST_F(SessionTest, FullDiskLeavesThePreviousFileWhole) {
  const std::string p = open_fixture();
  session->doc().project.info = "edit";
  session->mark_modified();
  const Snapshot before = state();
  {
    DiskFull full;
    EXPECT_FALSE(session->save());
  }
  EXPECT_EQ(slurp(p), kSmallProject);
  EXPECT_EQ(state(), before);
  ASSERT_THAT(boxes.kinds(), ElementsAre("error"));
  // The message names the project file, not the temporary one, and the system's reason.
  EXPECT_THAT(boxes.shown[0].text, HasSubstr(p + " (" + DiskFull::reason() + ")"));
  // No temporary file is left beside it.
  EXPECT_EQ(QDir(QString::fromStdString(root)).entryList(QDir::Files), QStringList{"plan.kvx"});
}

TEST_F(SessionTest, WriteProtectedFolderIsReported) {
  const std::string dir = path("ro");
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir)));
  // The file has to be written and opened while the folder still allows it; the permission is
  // taken away only just before the save.
  spit(dir + "/plan.kvx", kSmallProject);
  ASSERT_TRUE(session->open_path(dir + "/plan.kvx"));
  boxes.shown.clear();
  session->mark_modified();
  if (!make_read_only(dir)) GTEST_SKIP() << "write permissions are not enforced for this user";
  EXPECT_FALSE(session->save());
  // Restored before the checks, so the folder can be removed whatever they find.
  QFile::setPermissions(QString::fromStdString(dir),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  EXPECT_THAT(boxes.kinds(), ElementsAre("error"));
  EXPECT_TRUE(session->modified());
  EXPECT_EQ(slurp(dir + "/plan.kvx"), kSmallProject);
}

// --- Close guard -------------------------------------------------------------------------------------

TEST_F(SessionTest, CloseWithoutChangesAsksNothingAndWritesTheConfiguration) {
  EXPECT_TRUE(session->on_close());
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_THAT(events, ElementsAre("save_config"));
}

// One way through the close question. An empty save_as_answer has two readings: with a file, no
// dialog is expected; without one and with the answer Yes, the dialog is cancelled.
struct CloseCase {
  const char* label;
  bool has_file;
  Answer answer;
  std::optional<std::string> save_as_answer;  // the save-as dialog's answer when it comes
  bool disk_full;
  bool closes;
  bool written;
};

// The guard asks whenever the project is modified, devices or not; the window closes only when the
// changes were saved or knowingly dropped.
TEST_F(SessionTest, CloseGuard) {
  const std::vector<CloseCase> cases = {
      {"Cancel", true, Answer::cancel, std::nullopt, false, false, false},
      {"No", true, Answer::no, std::nullopt, false, true, false},
      {"Yes, saved", true, Answer::yes, std::nullopt, false, true, true},
      {"Yes, save fails", true, Answer::yes, std::nullopt, true, false, false},
      {"Yes without file, save as cancelled", false, Answer::yes, std::nullopt, false, false, false},
      {"Yes without file, saved as", false, Answer::yes, "new.kvx", false, true, true},
  };
  for (const CloseCase& c : cases) {
    SCOPED_TRACE(c.label);
    // New always asks, so each round needs its own Yes. The new project also unbinds the file of
    // the round before, which the cases without a file rely on.
    boxes.yes_no = {true};
    ASSERT_TRUE(session->new_project());
    std::string target;
    if (c.has_file) {
      // The same file is written afresh in each round, because the "Yes, saved" case changes it
      // and later cases compare it with the original text.
      target = path("close.kvx");
      spit(target, kSmallProject);
      ASSERT_TRUE(session->open_path(target));
    } else if (c.save_as_answer) {
      target = path(*c.save_as_answer);
    }
    // A note only, no device: still asked.
    session->doc().add_textbox(Num(0), Num(0), "only a note");
    session->mark_modified();
    const Snapshot before = state();
    boxes.shown.clear();
    events.clear();
    files.saves.clear();
    boxes.yes_no_cancel = {c.answer};
    // A dialog answer is queued only where save as must run. In the other cases the queue is
    // empty, and a dialog that came anyway would fail the test.
    if (!c.has_file && c.answer == Answer::yes)
      files.save_answers = {c.save_as_answer ? std::optional(target) : std::nullopt};

    bool closes;
    if (c.disk_full) {
      DiskFull full;
      closes = session->on_close();
    } else {
      closes = session->on_close();
    }
    EXPECT_EQ(closes, c.closes);
    EXPECT_EQ(boxes.shown.front().kind, "yes_no_cancel");
    // The configuration is written once when the window closes and not at all when it stays open,
    // so a cancelled close has no side effect.
    EXPECT_EQ(std::count(events.begin(), events.end(), "save_config"), c.closes ? 1 : 0);
    if (c.written) {
      EXPECT_EQ(slurp(target), project_data(session->doc(), JsonWriter::Style::Indented));
      EXPECT_FALSE(session->modified());
    } else {
      // This also covers No, where the window closes: the changes are not saved, yet document,
      // path and flag stay as they were, and the project still counts as modified.
      EXPECT_EQ(state(), before);
      if (c.has_file) {
        EXPECT_EQ(slurp(target), kSmallProject);
      }
    }
  }
}

// --- Project folder and export names -----------------------------------------------------------------

TEST_F(SessionTest, ProjectFolderFollowsTheCurrentCustomer) {
  session->doc().project.firma = "ACME";
  Result<std::string> a = session->get_projekt_dir();
  ASSERT_TRUE(a.ok()) << a.error();
  EXPECT_EQ(*a, user + "/Projekte/ACME");
  EXPECT_TRUE(QFileInfo(QString::fromStdString(*a)).isDir());
  session->doc().project.kunde = "Beta";
  EXPECT_EQ(*session->get_projekt_dir(), user + "/Projekte/Beta");
}

TEST_F(SessionTest, ExportNameUsesTheFileWhenThereIsNoCustomer) {
  // An empty object is a project that loads, with no customer and no company, so that only the
  // file name is left for the export.
  spit(path("Anlage 3.1.kvx"), "{}");
  ASSERT_TRUE(session->open_path(path("Anlage 3.1.kvx")));
  EXPECT_EQ(session->export_suggested_name(), "Anlage 3.1.pdf");
  EXPECT_EQ(session->export_suggested_name(".png"), "Anlage 3.1.png");
}

// --- Undo snapshots ----------------------------------------------------------------------------------

TEST_F(SessionTest, SnapshotsLoadWithoutTouchingPathOrFlag) {
  // The snapshot is taken with two devices and the third is added after it, so the count of two
  // below proves that the document went back. The flag was set in between and has to survive the
  // load: going back in the history does not make the project saved.
  const std::string p = open_fixture();
  const std::string snap = session->snapshot();
  session->doc().add_node(Num(0), Num(0), "later");
  session->mark_modified();
  events.clear();
  ASSERT_TRUE(session->load_snapshot(snap).ok());
  EXPECT_EQ(session->doc().nodes.size(), 2u);
  EXPECT_EQ(session->file_path(), p);
  EXPECT_TRUE(session->modified());
  EXPECT_THAT(events, ElementsAre("after_load(snapshot)"));
  // The snapshot holds the icon as well, so the hook receives it again just as after loading a
  // file.
  EXPECT_EQ(loaded_icons.size(), 1u);

  // A snapshot that does not load is reported through the result, and the document stays as it
  // was.
  const std::string before = session->snapshot();
  EXPECT_FALSE(session->load_snapshot("{\"nodes\": 1}").ok());
  EXPECT_EQ(session->snapshot(), before);
}

// --- Autosave ----------------------------------------------------------------------------------------

TEST_F(SessionTest, AutosaveWritesTheCopyOnlyForAModifiedProjectWithAFile) {
  // Never saved: nothing is written, the next tick still comes.
  session->mark_modified();
  auto t = session->autosave_tick(true, 5);
  EXPECT_EQ(t.outcome, ProjectSession::AutosaveOutcome::skipped);
  // The next delay is given even when nothing was written, 5 * 60000 = 300000 ms; without it the
  // timer would stop at the first idle tick.
  EXPECT_EQ(t.next_delay_ms, 300000);

  const std::string p = open_fixture();
  const std::string copy = p + ".autosave";
  // Saved and unchanged: nothing.
  EXPECT_EQ(session->autosave_tick(true, 5).outcome, ProjectSession::AutosaveOutcome::skipped);
  session->doc().project.info = "changed";
  session->mark_modified();
  // Off: nothing.
  EXPECT_EQ(session->autosave_tick(false, 5).outcome, ProjectSession::AutosaveOutcome::skipped);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(copy)));

  const std::string title = window.title;
  t = session->autosave_tick(true, 1);
  EXPECT_EQ(t.outcome, ProjectSession::AutosaveOutcome::written);
  EXPECT_EQ(t.next_delay_ms, 60000);
  EXPECT_EQ(slurp(copy), project_data(session->doc(), JsonWriter::Style::Indented));
  EXPECT_EQ(slurp(p), kSmallProject);  // the project file itself is never touched
  EXPECT_EQ(window.status, "Auto-Save: plan.kvx.autosave");
  EXPECT_EQ(window.title, title);
  EXPECT_TRUE(session->modified());
  // No push_recent and no after_load: the copy does not become the project's file, which is why
  // title and flag are unchanged too.
  EXPECT_TRUE(events.empty());

  // Every tick writes again until the project is saved; after an autosave the guard still asks.
  spit(copy, "old copy");
  EXPECT_EQ(session->autosave_tick(true, 5).outcome, ProjectSession::AutosaveOutcome::written);
  EXPECT_NE(slurp(copy), "old copy");
  boxes.yes_no_cancel = {Answer::cancel};
  EXPECT_FALSE(session->on_close());
}

// The suffix is appended to the whole path and replaces no extension: plan becomes plan.autosave,
// just as plan.kvx becomes plan.kvx.autosave.
TEST_F(SessionTest, AutosaveCopyOfAFileWithoutExtension) {
  spit(path("plan"), "{}");
  ASSERT_TRUE(session->open_path(path("plan")));
  session->mark_modified();
  EXPECT_EQ(session->autosave_tick(true, 5).outcome, ProjectSession::AutosaveOutcome::written);
  EXPECT_TRUE(QFile::exists(QString::fromStdString(path("plan.autosave"))));
}

TEST_F(SessionTest, AutosaveFailureIsSilentAndTheTimerGoesOn) {
  const std::string p = open_fixture();
  // A folder with the name of the copy makes the write fail while the project file stays
  // reachable.
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(p + ".autosave")));
  session->mark_modified();
  const Snapshot before = state();
  auto t = session->autosave_tick(true, 7);
  EXPECT_EQ(t.outcome, ProjectSession::AutosaveOutcome::failed);
  // The reason is handed to the caller with the outcome. Neither a box nor the status line shows
  // it, as the unchanged state() confirms.
  EXPECT_FALSE(t.error.empty());
  EXPECT_EQ(t.next_delay_ms, 7 * 60000);
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(state(), before);
}

// Below 1 the interval counts as one minute. The upper end comes from a 32-bit int: 35791 * 60000
// = 2147460000 still fits under 2147483647, one minute more would not. The value of 2^40 shows
// that the limit must apply before the result is narrowed to int.
TEST(Autosave, DelayIsTheIntervalInMinutesCountedAsAtLeastOne) {
  const std::pair<std::int64_t, int> cases[] = {
      {1, 60000},          {0, 60000},
      {-3, 60000},         {5, 300000},
      {60, 3600000},       {500, 30000000},
      {35791, 2147460000}, {std::int64_t(1) << 40, 2147460000},  // capped where a timer ends
  };
  for (auto [minutes, ms] : cases) EXPECT_EQ(autosave_delay_ms(minutes), ms) << minutes;
  // No value means that no timer is to be started, which differs from a delay of 0.
  EXPECT_EQ(ProjectSession::start_autosave(false, 5), std::nullopt);
  EXPECT_EQ(ProjectSession::start_autosave(true, 0), 60000);
}

// The text is taken as a whole or refused, not rounded or cut: "7.9" does not become 7. Blanks
// around the number are allowed, a sign is not, and digits of other scripts do not count. 35792 is
// refused here, whereas autosave_delay_ms would cap it, so an interval the dialog accepts is also
// the one that runs.
TEST(Autosave, DialogIntervalMustBeAWholeNumberFromOne) {
  const std::pair<const char*, std::optional<int>> cases[] = {
      {"5", 5},
      {" 12 ", 12},
      {"1", 1},
      {"60", 60},
      {"500", 500},
      {"35791", 35791},
      {"0", std::nullopt},
      {"-3", std::nullopt},
      {"+5", std::nullopt},
      {"7.9", std::nullopt},
      {"7,5", std::nullopt},
      {"abc", std::nullopt},
      {"", std::nullopt},
      {"  ", std::nullopt},
      {"1e3", std::nullopt},
      {"35792", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"٣", std::nullopt},
  };
  for (auto [text, expected] : cases)
    EXPECT_EQ(parse_autosave_interval(text), expected) << "'" << text << "'";
}

}  // namespace
}  // namespace kolvera

/*
 * Follows an update from the version document to the started installer: the choice of release
 * notes, the windows, and the controller that joins them to the network client. The fixture runs a
 * real controller against a local HTTP server and signs downloads with its own key pair, while
 * boxes, installer start, closing question, quit and today's date are replaced by recorders.
 * Requests are asynchronous, so a test starts one, lets the event loop run until a box, window or
 * state appears, and then reads the recorders. The day of the last check is kept in a file, which
 * tests delete when a silent check has to run again.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sodium.h>

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "common/files.h"
#include "common/texts.h"
#include "help/ui/installer_launcher.h"
#include "help/ui/update_controller.h"
#include "help/ui/update_windows.h"
#include "help/update_date.h"
#include "model/ui_ports.h"
#include "support/http_server.h"
#include "support/scripted_ports.h"

namespace kolvera {
namespace {

using ::testing::HasSubstr;
using testing::HttpResponse;
using testing::HttpServer;

// Tests without this guard expect German titles, which is why the destructor sets "de".
struct Lang {
  explicit Lang(const char* l) { set_language(l); }
  ~Lang() { set_language("de"); }
};

using Box = kolvera::testing::ScriptedBoxes::Shown;

// Both calls note the path before they answer, so failed attempts are counted. The two answers are
// set separately, as starting and opening are two different ways to get the installer running.
struct FakeLauncher : InstallerLauncher {
  bool start_ok = true, open_ok = true;
  std::vector<std::string> started, opened;
  bool start(const std::string& p) override {
    started.push_back(p);
    return start_ok;
  }
  bool open(const std::string& p) override {
    opened.push_back(p);
    return open_ok;
  }
};

// English falls back to German only when its key is absent: an empty "changelog_en" beside "neu"
// gives an empty text, not "neu". German has no fallback, so a document with English notes alone
// gives an empty text as well.
TEST(ReleaseNotes, FollowTheInterfaceLanguageAndFallBackOnlyWhenTheKeyIsMissing) {
  const struct {
    const char* lang;
    const char* doc;
    const char* notes;
  } cases[] = {
      {"de", R"({"changelog_de": "neu", "changelog_en": "new"})", "neu"},
      {"en", R"({"changelog_de": "neu", "changelog_en": "new"})", "new"},
      {"en", R"({"changelog_de": "neu"})", "neu"},
      {"en", R"({"changelog_de": "neu", "changelog_en": ""})", ""},
      {"de", R"({"changelog_en": "new"})", ""},
      {"en", R"({})", ""},
  };
  for (const auto& c : cases) {
    Lang lang(c.lang);
    EXPECT_EQ(release_notes(Json::parse(c.doc)), c.notes) << c.lang << " " << c.doc;
  }
}

TEST(UpdateDialog, OffersTheVersionWithItsNotesAndInstallsAfterClosing) {
  Lang lang("en");
  std::vector<std::string> installs;
  auto* d = new UpdateDialog(nullptr, Json::parse(R"({"version": "6.1", "download_url": "http://h/s.exe",
                                             "changelog_en": "<b>bold</b> line\nsecond"})"),
                             [&](const std::string& url) { installs.push_back(url); });
  // The test never deletes the dialog, which disposes of itself after closing; the QPointer turns
  // null when that happens.
  QPointer<UpdateDialog> alive(d);
  EXPECT_EQ(d->size(), QSize(420, 320));
  EXPECT_EQ(d->findChild<QLabel*>("message")->text(), "Kolvera 6.1 is available.\nCurrent version: 6.0");
  ASSERT_NE(d->notes(), nullptr);
  EXPECT_EQ(d->notes()->toPlainText(), "<b>bold</b> line\nsecond");  // shown as plain text
  EXPECT_TRUE(d->notes()->isReadOnly());
  d->show();
  d->findChild<QPushButton*>("install")->click();
  EXPECT_EQ(installs, std::vector<std::string>{"http://h/s.exe"});
  // A deferred deletion waits in the event queue and no event loop runs here, so it is delivered
  // by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(alive.isNull());

  // Without notes, without a version or an address: no notes box, "?" for the version, same size.
  auto* bare =
      new UpdateDialog(nullptr, Json::parse("{}"), [&](const std::string& url) { installs.push_back(url); });
  EXPECT_EQ(bare->notes(), nullptr);
  EXPECT_EQ(bare->findChild<QLabel*>("notes_caption"), nullptr);
  EXPECT_EQ(bare->findChild<QLabel*>("message")->text(), "Kolvera ? is available.\nCurrent version: 6.0");
  EXPECT_EQ(bare->size(), QSize(420, 320));
  bare->findChild<QPushButton*>("install")->click();
  // A missing address still reaches the callback, as an empty string. The controller answers that
  // case with its own error box.
  EXPECT_EQ(installs.back(), "");
  auto* later =
      new UpdateDialog(nullptr, Json::parse("{}"), [&](const std::string& url) { installs.push_back(url); });
  later->findChild<QPushButton*>("later")->click();
  // Still the two calls from the install buttons above, so "later" called nothing.
  EXPECT_EQ(installs.size(), 2u);
}

TEST(ProgressWindow, ShowsWholePercentsRoundedHalfToEven) {
  ProgressWindow w(nullptr, {});
  EXPECT_EQ(w.percent_label()->text(), "0 %");
  const struct {
    double pct;
    const char* text;
    int bar;
  } cases[] = {{42.5, "42 %", 425}, {43.5, "44 %", 435}, {99.6, "100 %", 996}, {100.0, "100 %", 1000}};
  // A half goes to the even neighbour: 42.5 shows 42, where rounding up would show 43, and 43.5
  // shows 44. The bar counts tenths of a percent, so 42.5 puts it at 425 and it also moves between
  // whole percents.
  for (const auto& c : cases) {
    w.set_percent(c.pct);
    EXPECT_EQ(w.percent_label()->text().toStdString(), c.text);
    EXPECT_EQ(w.bar()->value(), c.bar);
  }
}

// Each test gets a fresh controller, server and set of recorders; only the key pair is shared by
// the suite. A test that needs other settings calls make() again.
class UpdateFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.listening());
    ASSERT_TRUE(tmp.isValid());
    old_tmp = qgetenv("TMPDIR");
    // Downloads go to the temporary folder. With one that belongs to this test alone, "nothing
    // left on disk" can be checked as an empty directory.
    qputenv("TMPDIR", tmp.path().toUtf8());
    // A day recorded by an earlier test would make check_silent() skip its request.
    QFile::remove(QString::fromStdString(update_check_file()));
    make(settings());
  }
  void TearDown() override {
    // The controller goes first, while the window, boxes, launcher and counters that it and its
    // hooks use still exist.
    controller.reset();
    qputenv("TMPDIR", old_tmp);
  }
  // Fields not set here, such as the time limit for a fetch, keep their defaults.
  UpdateSettings settings() const {
    UpdateSettings s;
    s.server = server.base().toStdString();
    s.public_key_hex = public_hex();
    return s;
  }
  std::string public_hex() const {
    // Two hex digits for each byte, plus the terminating zero that sodium_bin2hex writes.
    char hex[crypto_sign_PUBLICKEYBYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, pk, sizeof pk);
    return hex;
  }
  // May be called again within a test: the new controller replaces the one from SetUp, which is
  // then destroyed. The hooks capture the fixture and read its members when called, so changing
  // today or guard_answer later takes effect without a new controller.
  void make(UpdateSettings s) {
    UpdateHooks hooks;
    hooks.close_guard = [this] {
      ++guards;
      return guard_answer;
    };
    hooks.quit = [this] { ++quits; };
    hooks.today = [this] { return today; };
    controller = std::make_unique<UpdateController>(&window, boxes, launcher, std::move(s), hooks);
  }
  // A later call replaces the answer, which lets one test serve several versions in turn.
  void offer(const QByteArray& doc) { server.on("/kolvera/version.json", 200, doc); }
  // Compares with the fixture's starting date as a literal, not with today. Once a test has moved
  // today on, this no longer tells whether the newer day was stored. An unreadable or absent file
  // counts as not recorded.
  bool recorded() const {
    Result<std::string> r = read_file(update_check_file());
    return r && *r == "2026-12-21";
  }
  // Returns at once if a box from an earlier step is still listed, so tests clear boxes.shown
  // between rounds. False means that none came within 15 seconds.
  bool wait_for_box() {
    return QTest::qWaitFor([&] { return !boxes.shown.empty(); }, 15000);
  }
  // Waits until a quit that an installer start sets off would have come: a timer set after it with the
  // same delay fires after it.
  bool wait_out_the_quit_delay() {
    bool passed = false;
    QTimer::singleShot(UpdateController::QUIT_DELAY_MS, &window, [&] { passed = true; });
    // The limit is thirty delays, so that a slow machine does not fail the wait; normally it ends
    // after one.
    return QTest::qWaitFor([&] { return passed; }, 30 * UpdateController::QUIT_DELAY_MS);
  }

  // Static because the suite makes them before any fixture object exists, and SetUp already needs
  // the public key for its settings.
  static inline unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
  static void SetUpTestSuite() {
    // sodium_init() returns 1 when the library was initialised before, so only negative values are
    // failures.
    ASSERT_GE(sodium_init(), 0);
    crypto_sign_keypair(pk, sk);
  }
  // Makes a detached signature, separate from the data, which the tests serve under the
  // installer's address with ".sig" added.
  QByteArray sign(const QByteArray& data) const {
    QByteArray sig(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(data.constData()), data.size(), sk);
    return sig;
  }

  HttpServer server;
  QTemporaryDir tmp;
  QByteArray old_tmp;
  QWidget window;
  kolvera::testing::ScriptedBoxes boxes;
  FakeLauncher launcher;
  std::unique_ptr<UpdateController> controller;
  QDate today{2026, 12, 21};
  // guards counts how often the controller asked whether the program may close, quits how often it
  // asked the program to end.
  int guards = 0, quits = 0;
  bool guard_answer = true;
};

// A version that is equal, older, absent or unreadable gives the same "no update" box. The day is
// recorded once the server has delivered valid JSON, even an array that is then reported as an
// error; a 404 or an HTML page leaves it open, so a later silent check still asks.
TEST_F(UpdateFlow, ManualCheckAnswersEveryTime) {
  const struct {
    const char* name;
    int status;
    QByteArray body;
    const char* kind;
    const char* title;
    bool recorded;
  } cases[] = {
      {"same version", 200, R"({"version": "6.0"})", "info", "Kein Update verfügbar", true},
      {"older version", 200, R"({"version": "5.9.9"})", "info", "Kein Update verfügbar", true},
      {"no version", 200, R"({"download_url": "x"})", "info", "Kein Update verfügbar", true},
      {"unreadable version", 200, R"({"version": "7-beta"})", "info", "Kein Update verfügbar", true},
      {"not an object", 200, R"(["6.1"])", "error", "Update-Prüfung fehlgeschlagen", true},
      {"not found", 404, "{}", "error", "Update-Prüfung fehlgeschlagen", false},
      {"not JSON", 200, "<html>", "error", "Update-Prüfung fehlgeschlagen", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Date file and boxes are reset for each row; otherwise the previous row's record or box would
    // satisfy the checks.
    QFile::remove(QString::fromStdString(update_check_file()));
    boxes.shown.clear();
    server.on("/kolvera/version.json", c.status, c.body);
    controller->check_manual();
    // The window is up as soon as the call returns, since no answer can be handled before the
    // event loop runs.
    ASSERT_NE(controller->wait_window(), nullptr);
    EXPECT_EQ(controller->wait_window()->windowTitle(), "Suche nach Updates …");
    ASSERT_TRUE(wait_for_box());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, c.kind);
    EXPECT_EQ(boxes.shown[0].title, c.title);
    EXPECT_EQ(recorded(), c.recorded);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(controller->wait_window(), nullptr);  // closed in every path
    EXPECT_EQ(controller->update_dialog(), nullptr);
  }
  // This is the box of the last row, the HTML page: an unusable answer is described to the user
  // like an unreachable server.
  EXPECT_EQ(boxes.shown[0].text, "Server nicht erreichbar.\nBitte Internetverbindung prüfen.");
}

TEST_F(UpdateFlow, UpToDateMessageNamesTheRunningVersion) {
  Lang lang("en");
  // A bare "6" is not newer than the running 6.0, so this must end in the "latest version" box.
  offer(R"({"version": "6"})");
  controller->check_manual();
  ASSERT_TRUE(wait_for_box());
  EXPECT_EQ(boxes.shown[0].text, "Kolvera 6.0 is already the latest version.");
}

TEST_F(UpdateFlow, ANewerVersionOpensTheDialogFromEitherCheck) {
  // With equal leading parts the longer number counts as newer, so 6.0.0 is offered to a running
  // 6.0.
  offer(R"({"version": "6.0.0"})");
  controller->check_manual();
  ASSERT_TRUE(QTest::qWaitFor([&] { return controller->update_dialog() != nullptr; }, 15000));
  EXPECT_TRUE(boxes.shown.empty());
  controller->update_dialog()->close();
  // The closed dialog has to be gone before the second check; otherwise the wait below would end
  // at once on the old one.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // A recorded day would keep the silent check from sending its request.
  QFile::remove(QString::fromStdString(update_check_file()));
  controller->check_silent();
  EXPECT_EQ(controller->wait_window(), nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return controller->update_dialog() != nullptr; }, 15000));
  EXPECT_TRUE(recorded());
}

TEST_F(UpdateFlow, SilentCheckRunsOncePerDayAndSaysNothingElse) {
  server.on("/kolvera/version.json", 404, "");
  controller->check_silent();
  // A silent check has no window or box to wait for, so the end of the fetch is the signal.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !controller->client().fetching(); }, 15000));
  EXPECT_FALSE(recorded());  // the next start asks again
  EXPECT_EQ(server.paths.size(), 1u);

  offer(R"({"version": "6.0"})");
  controller->check_silent();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !controller->client().fetching(); }, 15000));
  EXPECT_TRUE(recorded());
  controller->check_silent();  // same day: no request
  EXPECT_FALSE(controller->client().fetching());
  EXPECT_EQ(server.paths.size(), 2u);
  // The date hook is asked at each check, so moving today on makes the stored day outdated and the
  // next check goes out.
  today = today.addDays(1);
  controller->check_silent();
  EXPECT_TRUE(controller->client().fetching());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !controller->client().fetching(); }, 15000));
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(controller->update_dialog(), nullptr);
}

// The manual check joins the running request instead of sending a second one, and the answer is
// then shown as for a manual check. Left silent, the same document would have produced no box.
TEST_F(UpdateFlow, AManualCheckDuringTheSilentOneTakesOverItsAnswer) {
  offer(R"({"version": "6.0"})");
  controller->check_silent();
  controller->check_manual();
  ASSERT_TRUE(wait_for_box());
  EXPECT_EQ(boxes.shown[0].title, "Kein Update verfügbar");
  EXPECT_EQ(server.paths.size(), 1u);
}

TEST_F(UpdateFlow, NoServerMeansNoCheck) {
  // Default settings carry no server address; this controller replaces the one from SetUp.
  make(UpdateSettings{});
  controller->check_silent();
  EXPECT_FALSE(controller->client().fetching());
  EXPECT_TRUE(boxes.shown.empty());
  // The box says what happened, under a title that fits it, in either language.
  const struct {
    const char* lang;
    Box box;
  } cases[] = {
      {"de",
       {"info", "Update-Prüfung",
        "Die Update-Prüfung ist in dieser Version nicht eingerichtet (kein Update-Server)."}},
      {"en",
       {"info", "Update check", "Update checks are not set up in this build (no update server configured)."}},
  };
  for (const auto& c : cases) {
    Lang lang(c.lang);
    boxes.shown.clear();
    controller->check_manual();
    // No request is involved, so the box is there when check_manual() returns and nothing has to
    // be waited for.
    ASSERT_EQ(boxes.shown.size(), 1u) << c.lang;
    EXPECT_EQ(boxes.shown[0].kind, c.box.kind);
    EXPECT_EQ(boxes.shown[0].title, c.box.title);
    EXPECT_EQ(boxes.shown[0].text, c.box.text);
  }
  EXPECT_EQ(controller->wait_window(), nullptr);
  EXPECT_TRUE(server.paths.empty());
}

TEST_F(UpdateFlow, InstallDownloadsVerifiesStartsAndCloses) {
  const QByteArray installer(30000, 'i');
  server.on("/dl/Kolvera-6.1.exe", 200, installer);
  // The signature covers exactly the bytes served above; the controller looks for it beside the
  // installer.
  server.on("/dl/Kolvera-6.1.exe.sig", 200, sign(installer));
  offer(QByteArray(R"({"version": "6.1", "download_url": ")") + server.url("/dl/Kolvera-6.1.exe").c_str() +
        "\"}");
  controller->check_manual();
  ASSERT_TRUE(QTest::qWaitFor([&] { return controller->update_dialog() != nullptr; }, 15000));
  controller->update_dialog()->findChild<QPushButton*>("install")->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return controller->progress_window() != nullptr; }, 5000));
  // The window may be deleted at any moment once the download ends, so a QPointer is held and the
  // last check accepts either gone or hidden.
  QPointer<ProgressWindow> progress = controller->progress_window();
  EXPECT_EQ(progress->windowTitle(), "Update wird heruntergeladen …");
  EXPECT_EQ(progress->size(), QSize(360, 120));
  EXPECT_NE(progress->findChild<QPushButton*>("cancel"), nullptr);
  ASSERT_TRUE(wait_for_box());
  EXPECT_EQ(boxes.shown[0].title, "Installation starten");
  ASSERT_EQ(launcher.started.size(), 1u);
  // The local file keeps the name from the address, while its folder is left open here.
  EXPECT_EQ(QFileInfo(QString::fromStdString(launcher.started[0])).fileName(), "Kolvera-6.1.exe");
  EXPECT_EQ(*read_file(launcher.started[0]), installer.toStdString());
  EXPECT_TRUE(QFileInfo(QString::fromStdString(launcher.started[0])).isExecutable());
  EXPECT_EQ(guards, 1);
  EXPECT_EQ(quits, 0);  // half a second later
  ASSERT_TRUE(QTest::qWaitFor([&] { return quits == 1; }, 5000));
  EXPECT_TRUE(progress.isNull() || !progress->isVisible());
}

TEST_F(UpdateFlow, InstallerThatCannotStartOrIsNotWantedKeepsTheProgramOpen) {
  const QByteArray installer(100, 'i');
  server.on("/dl/s.exe", 200, installer);
  server.on("/dl/s.exe.sig", 200, sign(installer));

  // The user cancels the question about unsaved changes: nothing starts, the file goes.
  guard_answer = false;
  controller->download_and_install(server.url("/dl/s.exe"));
  ASSERT_TRUE(wait_for_box());
  // An unwanted quit would come only after the delay, so checking the counter at once would prove
  // nothing.
  ASSERT_TRUE(wait_out_the_quit_delay());
  EXPECT_TRUE(launcher.started.empty());
  EXPECT_EQ(quits, 0);
  EXPECT_TRUE(QDir(tmp.path()).isEmpty());

  // Neither the start nor the open action works: the program stays.
  guard_answer = true;
  launcher.start_ok = launcher.open_ok = false;
  boxes.shown.clear();
  controller->download_and_install(server.url("/dl/s.exe"));
  ASSERT_TRUE(wait_for_box());
  ASSERT_TRUE(wait_out_the_quit_delay());
  // Starting and opening are tried once each. As neither succeeds, no quit may follow.
  EXPECT_EQ(launcher.started.size(), 1u);
  EXPECT_EQ(launcher.opened.size(), 1u);
  EXPECT_EQ(quits, 0);
}

TEST_F(UpdateFlow, DownloadFailuresEndInTheFailureBox) {
  server.on("/dl/s.exe", 200, "payload");
  // A valid signature by the right key, but over other bytes than the payload, so verification has
  // to fail.
  server.on("/dl/s.exe.sig", 200, sign("tampered"));
  controller->download_and_install(server.url("/dl/s.exe"));
  ASSERT_TRUE(wait_for_box());
  EXPECT_EQ(boxes.shown[0].kind, "error");
  EXPECT_EQ(boxes.shown[0].title, "Update-Prüfung fehlgeschlagen");
  // The general text comes first, then an empty line, then the particular reason, here the
  // signature.
  EXPECT_THAT(boxes.shown[0].text,
              ::testing::StartsWith("Server nicht erreichbar.\nBitte Internetverbindung prüfen.\n\n"));
  EXPECT_THAT(boxes.shown[0].text, HasSubstr("Signatur"));
  EXPECT_TRUE(launcher.started.empty());
  EXPECT_TRUE(QDir(tmp.path()).isEmpty());

  boxes.shown.clear();
  // An empty address is turned down before any request, so the box exists on return and no
  // progress window opens.
  controller->download_and_install("");
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].title, "Fehler");
  EXPECT_EQ(boxes.shown[0].text, "Keine Download-URL konfiguriert.");
  EXPECT_EQ(controller->progress_window(), nullptr);
}

// A server that holds the check or the download open: Cancel, Escape or closing the window ends the request
// at once, says nothing, and leaves nothing on disk.
TEST_F(UpdateFlow, WaitAndProgressWindowsCancelTheirRequest) {
  server.on("/kolvera/version.json", HttpResponse{200, QByteArray(2000, ' '), {}, true, 20});
  server.on("/dl/s.exe", HttpResponse{200, QByteArray(2000, 'i'), {}, true, 20});
  enum class How { button, escape, close };
  // Counts the finished rounds. Each round adds one request and one dropped connection, so during
  // a round both server counts are expected to reach dropped + 1.
  int dropped = 0;
  for (const How how : {How::button, How::escape, How::close}) {
    for (const bool download : {false, true}) {
      // Numbers the six combinations 0 to 5: escape during a download is 1 * 2 + 1 = 3.
      SCOPED_TRACE(static_cast<int>(how) * 2 + download);
      // Holds either window through their common base, so the steps below serve both, and shows
      // when the window has been deleted.
      QPointer<Dialog> w;
      if (download) {
        controller->download_and_install(server.url("/dl/s.exe"));
        w = controller->progress_window();
      } else {
        controller->check_manual();
        w = controller->wait_window();
      }
      ASSERT_FALSE(w.isNull());
      ASSERT_NE(w->findChild<QPushButton*>("cancel"), nullptr);
      // Cancelling before the request has arrived would leave the server no connection to see
      // dropped.
      ASSERT_TRUE(QTest::qWaitFor(
          [&] { return server.paths.size() == static_cast<std::size_t>(dropped + 1); }, 5000));
      if (how == How::button) w->findChild<QPushButton*>("cancel")->click();
      if (how == How::escape) QTest::keyClick(w, Qt::Key_Escape);
      if (how == How::close) w->close();
      EXPECT_FALSE(controller->client().fetching());
      EXPECT_FALSE(controller->client().downloading());
      // The client is idle at once, but the server learns of the closed connection only through
      // the event loop.
      ASSERT_TRUE(QTest::qWaitFor([&] { return server.dropped == dropped + 1; }, 5000));
      ++dropped;
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      EXPECT_TRUE(w.isNull());
      EXPECT_TRUE(QDir(tmp.path()).isEmpty());
    }
  }
  // Whatever the cancelled requests left queued is delivered before the check.
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(boxes.shown.empty());
  // A cancelled check does not count as done for the day.
  EXPECT_FALSE(recorded());
}

// The silent check on a server that never finishes gives up within the deadline, and quietly.
TEST_F(UpdateFlow, SilentCheckGivesUpQuietlyOnASlowServer) {
  server.on("/kolvera/version.json", HttpResponse{200, QByteArray(2000, ' '), {}, true, 20});
  UpdateSettings s = settings();
  s.fetch_total_ms = 300;
  // The settings are handed over when the controller is built, so the shorter limit needs a new
  // one.
  make(s);
  controller->check_silent();
  EXPECT_EQ(controller->wait_window(), nullptr);
  // Makes sure that a request is under way; otherwise the wait below would succeed without testing
  // the deadline.
  EXPECT_TRUE(controller->client().fetching());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !controller->client().fetching(); }, 5000));
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_FALSE(recorded());
}

}  // namespace
}  // namespace kolvera

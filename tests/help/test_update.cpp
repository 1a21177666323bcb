/*
 * Tests the update check from end to end: reading and ordering version numbers, the date file that
 * limits checks to one a day, the server setting, the redirect rules, fetching the version
 * document, verifying signatures and downloading the installer. The network tests run a local
 * HttpServer and an UpdateClient on one thread, so an answer can arrive only while wait_until()
 * turns the event loop. A typical test registers routes, starts a request, waits for its callback
 * and then compares the result and the paths the server recorded. Some tests replace environment
 * variables or the interface language, which are shared by the whole process, and put them back at
 * the end.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sodium.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "common/errors.h"
#include "common/files.h"
#include "common/texts.h"
#include "help/signature.h"
#include "help/update_client.h"
#include "help/update_date.h"
#include "help/update_settings.h"
#include "help/version.h"
#include "support/http_server.h"

namespace kolvera {
namespace {

using ::testing::HasSubstr;
using testing::HttpResponse;
using testing::HttpServer;

// One unreadable element turns the whole version into "0", as in "6.1-beta" or "6..1". Blanks
// around an element and a sign before it are accepted, but not a blank between sign and digits.
// Leading zeros vanish, so "06.01" gives "6.1", and elements may be larger than 64 bits.
TEST(Version, TextsReadAsDotSeparatedIntegers) {
  const struct {
    const char* text;
    const char* number;
  } cases[] = {
      {"6.0", "6.0"},    {"6.1.2", "6.1.2"},
      {"06.01", "6.1"},  {" 6.1", "6.1"},
      {"6.1 ", "6.1"},   {"6. 1", "6.1"},
      {"+6.-1", "6.-1"}, {"-1.0", "-1.0"},
      {"-0", "0"},       {"6.1-beta", "0"},
      {"6.1a", "0"},     {"6..1", "0"},
      {"", "0"},         {"6.", "0"},
      {".6", "0"},       {"- 1", "0"},
      {"6,1", "0"},      {"v6", "0"},
      {"1e3", "0"},      {"99999999999999999999999.0001", "99999999999999999999999.1"},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_version(c.text).text(), c.number) << '"' << c.text << '"';
}

// An unquoted 6.10 is the JSON number 6.1 and loses its zero, so a release 6.10 has to be sent as
// a string. Lists, objects, booleans and null read as "0".
TEST(Version, JsonValuesReadByTheirTextForm) {
  const struct {
    const char* json;
    const char* number;
  } cases[] = {
      {"7", "7"},      {"6.0", "6.0"},
      {"6.10", "6.1"}, {"\"6.1\"", "6.1"},
      {"true", "0"},   {"null", "0"},
      {"[6, 1]", "0"}, {"{}", "0"},
      {"1e16", "0"},   {"18446744073709551615", "18446744073709551615"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_version_value(Json::parse(c.json)).text(), c.number) << c.json;
  }
}

// Elements compare as numbers, so 10.0 is above 9.9 although its text sorts lower. When one
// version is the beginning of the other, the longer one is greater: "6" is below "6.0", and
// "6.0.0" is above it.
TEST(Version, ComparisonGoesElementByElementAndLongerWinsATie) {
  const struct {
    const char* a;
    const char* b;
    int order;  // sign of a <=> b
  } cases[] = {
      {"6.0.0", "6.0", 1}, {"6", "6.0", -1},  {"6.1", "6.0.9", 1},
      {"10.0", "9.9", 1},  {"6.0", "6.0", 0}, {"0", "0.1", -1},
      {"-1", "0", -1},     {"-2", "-10", 1},  {"100000000000000000000", "99999999999999999999", 1},
  };
  for (const auto& c : cases) {
    const auto r = parse_version(c.a) <=> parse_version(c.b);
    // The result of <=> is a comparison category, not an int, so it is mapped to -1, 0 or 1 before
    // it is compared with the table.
    EXPECT_EQ(r < 0 ? -1 : r > 0 ? 1 : 0, c.order) << c.a << " vs " << c.b;
  }
  // An unreadable server version never offers an update.
  EXPECT_FALSE(parse_version("6.1-beta") > parse_version(VERSION));
}

// The name is judged on the raw text after the last slash. A query stays attached, so
// "setup.exe?v=2" does not end in .exe and gives the default name, and "%20" is kept undecoded.
// The ending matches in either case. Names with a backslash or colon, which have a meaning in
// Windows paths, give the default as well.
TEST(InstallerName, TakesTheLastPartOnlyWhenItIsAPlainExe) {
  const struct {
    const char* url;
    const char* name;
  } cases[] = {
      {"http://h/x/Setup-6.1.EXE", "Setup-6.1.EXE"},
      {"http://h/setup.exe?v=2", "Kolvera_Setup.exe"},
      {"http://h/dl/", "Kolvera_Setup.exe"},
      {"http://h/My%20Setup.exe", "My%20Setup.exe"},
      {"http://h/a\\b.exe", "Kolvera_Setup.exe"},
      {"http://h/c:d.exe", "Kolvera_Setup.exe"},
      {"setup.exe", "setup.exe"},
      {"", "Kolvera_Setup.exe"},
  };
  for (const auto& c : cases) EXPECT_EQ(installer_file_name(c.url), c.name) << c.url;
}

// Points APPDATA and HOME into a fresh temporary folder, so these tests neither read nor overwrite
// the date file of the person running them.
class DateFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    old_appdata = qgetenv("APPDATA");
    old_home = qgetenv("HOME");
    qputenv("APPDATA", (tmp.path() + "/appdata").toUtf8());
    qputenv("HOME", (tmp.path() + "/home").toUtf8());
  }
  void TearDown() override {
    qputenv("APPDATA", old_appdata);
    qputenv("HOME", old_home);
  }
  QTemporaryDir tmp;
  QByteArray old_appdata, old_home;
  // The functions take the day as a parameter, so a fixed date makes the results independent of
  // the clock.
  const QDate today{2026, 12, 21};
};

// Asking for the path also creates the folder: nothing but update_check_file() runs here, yet the
// folder under HOME exists afterwards. HOME is used once APPDATA is unset.
TEST_F(DateFile, LivesInTheSettingsFolderOrInHomeKolvera) {
  EXPECT_EQ(update_check_file(), (tmp.path() + "/appdata/Kolvera/last_update_check.txt").toStdString());
  qunsetenv("APPDATA");
  EXPECT_EQ(update_check_file(), (tmp.path() + "/home/Kolvera/last_update_check.txt").toStdString());
  EXPECT_TRUE(QFileInfo(tmp.path() + "/home/Kolvera").isDir());
}

// The stored text must equal today's date once surrounding white space is removed. A later date
// asks for a check too, so a clock that was ahead for a while does not suppress checks until that
// day comes.
TEST_F(DateFile, OnlyTodaysDateCountsAsChecked) {
  // First start: no file; the folder exists afterwards.
  EXPECT_TRUE(should_check_today(today));
  EXPECT_TRUE(QFileInfo(tmp.path() + "/appdata/Kolvera").isDir());
  mark_checked_today(today);
  EXPECT_EQ(*read_file(update_check_file()), "2026-12-21");
  EXPECT_FALSE(should_check_today(today));
  EXPECT_TRUE(should_check_today(today.addDays(1)));

  const struct {
    std::string content;
    bool check;
  } cases[] = {
      {"2026-12-21\n", false},
      {" 2026-12-21\r\n", false},
      {"2026-12-22", true},
      {"2026-12-20", true},
      {"", true},
      {"gestern", true},
      {"\xff\xfe\x00garbage", true},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(write_file_atomic(update_check_file(), c.content).ok());
    EXPECT_EQ(should_check_today(today), c.check) << c.content;
  }
}

TEST_F(DateFile, ObstaclesNeverStopTheCheckForGood) {
  // A folder where the file belongs: read fails (check), the write is ignored.
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(update_check_file())));
  EXPECT_TRUE(should_check_today(today));
  mark_checked_today(today);
  EXPECT_TRUE(should_check_today(today));
  // A file where the folder belongs: the question fails, the write stays silent.
  QDir(tmp.path() + "/appdata").removeRecursively();
  // Only the parent folder is made again, which leaves the name "Kolvera" free for the plain file
  // that blocks the folder.
  ASSERT_TRUE(QDir().mkpath(tmp.path() + "/appdata"));
  QFile blocker(tmp.path() + "/appdata/Kolvera");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // The two calls treat the same obstacle differently: should_check_today() throws and its caller
  // has to handle that, while mark_checked_today() swallows the failure.
  EXPECT_THROW(should_check_today(today), FolderError);
  EXPECT_NO_THROW(mark_checked_today(today));
}

// The variable is read at each call of from_build(), not once at start. Trailing slashes are
// dropped, so "8000//" still gives a single slash before "kolvera". A variable that is set but
// empty switches updates off, and version_url() is then empty.
TEST(UpdateSettings, TheEnvironmentMayReplaceTheBuiltInServer) {
  const QByteArray old = qgetenv("KOLVERA_UPDATE_URL");
  // qgetenv() returns an empty array both for an unset and for an empty variable. Since empty
  // means switched off here, the test remembers whether the variable existed so that it can
  // restore the right state.
  const bool had = qEnvironmentVariableIsSet("KOLVERA_UPDATE_URL");
  qputenv("KOLVERA_UPDATE_URL", "http://updates.example:8000//");
  EXPECT_EQ(UpdateSettings::from_build().version_url(), "http://updates.example:8000/kolvera/version.json");
  qputenv("KOLVERA_UPDATE_URL", "");
  EXPECT_FALSE(UpdateSettings::from_build().enabled());
  EXPECT_EQ(UpdateSettings::from_build().version_url(), "");
  if (had)
    qputenv("KOLVERA_UPDATE_URL", old);
  else
    qunsetenv("KOLVERA_UPDATE_URL");
}

TEST(Redirects, NeverToALessSafeSchemeNorAwayFromHttp) {
  const struct {
    const char* from;
    const char* to;
    bool allowed;
  } cases[] = {
      {"http://a/x", "http://a/y", true},          {"http://a/x", "https://a/y", true},
      {"https://a/x", "https://b/y", true},        {"https://a/x", "http://a/y", false},
      {"http://a/x", "file:///etc/passwd", false}, {"http://a/x", "ftp://a/y", false},
      {"HTTPS://a/x", "HTTP://a/y", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(redirect_allowed(QUrl(c.from), QUrl(c.to)), c.allowed) << c.from << " -> " << c.to;
}

// Runs until `done` is set; the server and the client share this thread's event loop.
template <class F>
bool wait_until(F done) {
  // qWaitFor() processes events between its looks at the condition, which is what lets client and
  // server make progress. After 15 seconds it returns false, so a stuck exchange fails the test
  // instead of hanging it.
  return QTest::qWaitFor(done, 15000);
}

// Serves the version document from a local server. fetch() registers one answer and requests it;
// fetch_as_served() leaves the routes alone, for tests that set up redirects or slow answers
// first.
class Fetch : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server.listening()); }
  UpdateSettings settings() const {
    UpdateSettings s;
    // version_url() has to drop this slash again, otherwise the request would not match the
    // registered route.
    s.server = server.base().toStdString() + "/";
    return s;
  }
  Result<Json> fetch(const QByteArray& body, int status = 200) {
    server.on("/kolvera/version.json", status, body);
    return fetch_as_served(settings());
  }
  // With the routes as they are.
  Result<Json> fetch_as_served(UpdateSettings s) {
    UpdateClient client(std::move(s));
    std::optional<Result<Json>> got;
    EXPECT_TRUE(client.fetch_version([&](Result<Json> r) { got = std::move(r); }));
    EXPECT_TRUE(wait_until([&] { return got.has_value(); }));
    // After a time-out there is no answer to unwrap. An error result makes the test fail with a
    // readable message instead of dereferencing an empty optional.
    return got ? std::move(*got) : Result<Json>(Error{"no answer"});
  }
  HttpServer server;
};

// Valid JSON of whatever shape is handed on, even a list or a bare string; the fetch does not look
// for a version in it.
TEST_F(Fetch, ReturnsTheParsedDocumentAsItIs) {
  const struct {
    QByteArray body;
    const char* value;
  } cases[] = {
      {R"({"version": "6.1", "download_url": "http://x/s.exe", "other": 1})",
       R"({"version":"6.1","download_url":"http://x/s.exe","other":1})"},
      {"{}", "{}"},
      {"[1, 2]", "[1,2]"},
      {"\"6.1\"", "\"6.1\""},
      {"\r\n{\"version\": 7}\r\n", "{\"version\":7}"},
  };
  for (const auto& c : cases) {
    Result<Json> r = fetch(c.body);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->dump(), c.value);
  }
  EXPECT_EQ(server.paths.back(), "/kolvera/version.json");
  EXPECT_EQ(server.agents.back(), "Kolvera/6.0");
}

// An error status fails the fetch even though the body "{}" is valid JSON. A byte order mark is
// refused with a message of its own, and invalid UTF-8 inside a string counts as broken JSON.
TEST_F(Fetch, FailuresAreErrors) {
  const struct {
    QByteArray body;
    int status;
    const char* why;
  } cases[] = {
      {"{}", 404, "404"},
      {"{}", 500, "500"},
      {"", 200, "JSON"},
      {"\xEF\xBB\xBF{}", 200, "BOM"},
      {"<html>", 200, "JSON"},
      {"{\"version\": \"6.1\"", 200, "JSON"},
      {"{\"version\": \"\xff\"}", 200, "JSON"},
  };
  for (const auto& c : cases) {
    Result<Json> r = fetch(c.body, c.status);
    ASSERT_FALSE(r.ok()) << c.body.toStdString();
    EXPECT_THAT(r.error(), HasSubstr(c.why));
  }
}

// A failed exchange says why in the interface's language, never in Qt's English sentences ("Connection
// closed", "Operation canceled"): a server that hangs up, one that stays silent past the read time-out,
// a port where nothing listens, and the program's own reasons, such as a redirect it refuses.
TEST(FetchFailures, SayWhyInTheInterfacesLanguage) {
  QTcpServer hangs_up, silent, nobody;
  // Port 0 lets the system pick a free port, so the test does not depend on fixed port numbers.
  ASSERT_TRUE(hangs_up.listen(QHostAddress::LocalHost, 0));
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
  ASSERT_TRUE(nobody.listen(QHostAddress::LocalHost, 0));
  // The port has to be read before close(), because a server that no longer listens reports port
  // 0.
  const quint16 closed_port = nobody.serverPort();
  nobody.close();
  QObject::connect(&hangs_up, &QTcpServer::newConnection, [&] {
    while (QTcpSocket* s = hangs_up.nextPendingConnection())
      QObject::connect(s, &QTcpSocket::readyRead, s, [s] {
        // The request is read before hanging up. Closing a socket with unread data can reset the
        // connection, which the client would see as a different failure from an orderly close.
        s->readAll();
        s->disconnectFromHost();
      });
  });
  HttpServer redirects;
  ASSERT_TRUE(redirects.listening());
  // The client below is configured with 127.0.0.1. Hosts are compared by name, so "localhost"
  // counts as another server and the redirect is refused.
  redirects.on("/kolvera/version.json", HttpResponse{302, "", {{"Location", "http://localhost:1/x"}}});
  // These connections are accepted and then left without an answer, so the client runs into its
  // read time-out and not into a refused connection.
  std::vector<QTcpSocket*> kept;
  QObject::connect(&silent, &QTcpServer::newConnection, [&] {
    while (QTcpSocket* s = silent.nextPendingConnection()) kept.push_back(s);
  });
  const struct {
    quint16 port;
    const char *de, *en;
  } cases[] = {
      {hangs_up.serverPort(), "Der Server hat die Verbindung geschlossen.",
       "The server closed the connection."},
      {silent.serverPort(), "Der Server hat nicht rechtzeitig geantwortet.",
       "The server did not answer in time."},
      {closed_port, "Der Server hat die Verbindung abgelehnt.", "The server refused the connection."},
      {static_cast<quint16>(QUrl(redirects.base()).port()), "Weiterleitung abgelehnt: http://localhost:1/x",
       "Redirect refused: http://localhost:1/x"},
  };
  for (const char* lang : {"de", "en"}) {
    set_language(lang);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(lang) + " port " + std::to_string(c.port));
      UpdateSettings s;
      s.server = "http://127.0.0.1:" + std::to_string(c.port) + "/";
      // Keeps the silent case short; it has to wait out the full time-out once for each language.
      s.fetch_timeout_ms = 300;
      UpdateClient client(s);
      std::optional<Result<Json>> got;
      ASSERT_TRUE(client.fetch_version([&](Result<Json> r) { got = std::move(r); }));
      ASSERT_TRUE(wait_until([&] { return got.has_value(); }));
      ASSERT_FALSE(got->ok());
      EXPECT_EQ(got->error(), std::string(lang) == "de" ? c.de : c.en);
    }
  }
  // The language is shared by the whole process, and other tests in this program compare German
  // messages.
  set_language("de");
}

// A second call while a fetch is running returns false and its callback is dropped, so the count
// stays at one. After the answer the same client accepts a new fetch. Default settings have no
// server, which makes fetch_version() return false as well.
TEST_F(Fetch, OneAtATimeAndNothingWhenSwitchedOff) {
  server.on("/kolvera/version.json", 200, "{}");
  UpdateClient client(settings());
  int answers = 0;
  EXPECT_TRUE(client.fetch_version([&](Result<Json>) { ++answers; }));
  EXPECT_FALSE(client.fetch_version([&](Result<Json>) { ++answers; }));
  ASSERT_TRUE(wait_until([&] { return answers == 1; }));
  EXPECT_TRUE(client.fetch_version([&](Result<Json>) { ++answers; }));
  ASSERT_TRUE(wait_until([&] { return answers == 2; }));

  UpdateClient off(UpdateSettings{});
  EXPECT_FALSE(off.fetch_version([&](Result<Json>) { ++answers; }));
  EXPECT_EQ(UpdateSettings{}.version_url(), "");
}

TEST_F(Fetch, RedirectsStayOnTheConfiguredServer) {
  HttpResponse moved{302, "", {{"Location", "/kolvera/v2.json"}}};
  server.on("/kolvera/version.json", moved);
  server.on("/kolvera/v2.json", 200, R"({"version": "7"})");
  UpdateClient client(settings());
  std::optional<Result<Json>> got;
  client.fetch_version([&](Result<Json> r) { got = std::move(r); });
  ASSERT_TRUE(wait_until([&] { return got.has_value(); }));
  ASSERT_TRUE(got->ok()) << got->error();
  // The first star unwraps the optional, the second the Result.
  EXPECT_EQ((**got)["version"], "7");

  // Another host (by name) and a scheme that is not HTTP are refused before any request goes there.
  // So is a later hop of a chain that began on the configured server.
  const struct {
    // The reason may be empty, which HasSubstr() finds in every text, so that row demands an error
    // but leaves its wording open.
    QByteArray target;
    const char* why;
  } refused[] = {{"http://localhost:1/kolvera/version.json", "Weiterleitung abgelehnt"},
                 {"file:///etc/passwd", ""},
                 {"/kolvera/hop", "Weiterleitung abgelehnt: http://localhost:1/x"}};
  server.on("/kolvera/hop", HttpResponse{307, "", {{"Location", "http://localhost:1/x"}}});
  for (const auto& c : refused) {
    server.on("/kolvera/version.json", HttpResponse{302, "", {{"Location", c.target}}});
    // Without the reset the next wait would end at once on the previous answer.
    got.reset();
    client.fetch_version([&](Result<Json> r) { got = std::move(r); });
    ASSERT_TRUE(wait_until([&] { return got.has_value(); }));
    ASSERT_FALSE(got->ok()) << c.target.toStdString();
    EXPECT_THAT(got->error(), HasSubstr(c.why));
  }
}

// A server that sends a byte now and then, a redirect loop, and a fetch the user cancels.
TEST_F(Fetch, ADrippingServerIsCutOffAtTheWholeExchangesDeadline) {
  // The body is 16 bytes of JSON and 2000 blanks. At one byte every 20 ms it would take about 40
  // seconds, far longer than the 300 ms allowed for the exchange and the 15 seconds of
  // wait_until().
  server.on("/kolvera/version.json",
            HttpResponse{200, "{\"version\": \"7\"}" + QByteArray(2000, ' '), {}, true, 20});
  UpdateSettings s = settings();
  s.fetch_total_ms = 300;  // each byte comes well inside the read time-out
  UpdateClient client(s);
  std::optional<Result<Json>> got;
  ASSERT_TRUE(client.fetch_version([&](Result<Json> r) { got = std::move(r); }));
  ASSERT_TRUE(wait_until([&] { return got.has_value(); }));
  ASSERT_FALSE(got->ok());
  EXPECT_EQ(got->error(), "Der Server hat nicht rechtzeitig geantwortet.");
  EXPECT_FALSE(client.fetching());
  // The server notices the closed connection through an event of its own, so this needs another
  // turn of the loop.
  EXPECT_TRUE(wait_until([&] { return server.dropped == 1; }));
}

TEST_F(Fetch, ARedirectLoopSaysThatTheServerRedirectedTooOften) {
  auto to = [](const char* where) { return HttpResponse{302, "", {{"Location", where}}}; };
  // Straight back, and back by way of another address written differently.
  const std::vector<std::vector<std::pair<std::string, HttpResponse>>> loops = {
      {{"/kolvera/version.json", to("/kolvera/version.json")}},
      {{"/kolvera/version.json", to("/kolvera/b")}, {"/kolvera/b", to("/kolvera/./version.json")}},
      {{"/kolvera/version.json", to("/kolvera/b")},
       {"/kolvera/b", to("/kolvera/c")},
       {"/kolvera/c", to("/kolvera/version.json")}},
  };
  for (const auto& routes : loops) {
    // Routes stay registered from one loop to the next, and on() replaces the entry of the same
    // path: "/kolvera/b" leads back to the start in the second loop and on to "/kolvera/c" in the
    // third.
    for (const auto& [path, r] : routes) server.on(path, r);
    UpdateClient client(settings());
    std::optional<Result<Json>> got;
    client.fetch_version([&](Result<Json> r) { got = std::move(r); });
    ASSERT_TRUE(wait_until([&] { return got.has_value(); }));
    ASSERT_FALSE(got->ok()) << routes.size();
    EXPECT_EQ(got->error(), "Der Server hat zu oft weitergeleitet.");
  }
}

// A chain of redirects, absolute and relative ones by turns, each to a new address: up to five are
// followed, the sixth is not.
TEST_F(Fetch, ChainsOfUpToFiveRedirectsAreFollowed) {
  server.on("/kolvera/final", 200, R"({"version": "7"})");
  const struct {
    int redirects;
    bool ok;
  } chains[] = {{1, true}, {2, true}, {3, true}, {5, true}, {6, false}};
  for (const auto& c : chains) {
    SCOPED_TRACE(c.redirects);
    std::string from = "/kolvera/version.json";
    // Builds the chain link by link. With three redirects, version.json leads to r1 by a relative
    // address, r1 to r2 by an absolute one, and r2 to final by a relative one with status 301.
    // That makes four requests, one more than there are redirects.
    for (int i = 1; i <= c.redirects; ++i) {
      const std::string next = i == c.redirects ? "/kolvera/final" : "/kolvera/r" + std::to_string(i);
      const std::string location = i % 2 == 0 ? server.url(next) : next;
      server.on(from, HttpResponse{
                          i % 3 == 0 ? 301 : 302, "", {{"Location", QByteArray::fromStdString(location)}}});
      from = next;
    }
    // The server goes on recording across chains, so the list is emptied to make the counts below
    // belong to this chain alone.
    server.paths.clear();
    Result<Json> got = fetch_as_served(settings());
    if (c.ok) {
      ASSERT_TRUE(got.ok()) << got.error();
      EXPECT_EQ((*got)["version"], "7");
      EXPECT_EQ(server.paths.size(), static_cast<std::size_t>(c.redirects + 1));
      EXPECT_EQ(server.paths.back(), "/kolvera/final");
    } else {
      ASSERT_FALSE(got.ok());
      EXPECT_EQ(got.error(), "Der Server hat zu oft weitergeleitet.");
      EXPECT_EQ(server.paths.size(), 6u);  // the last redirect goes nowhere
    }
  }
}

// The deadline of the whole exchange holds for the hops after a redirect too.
TEST_F(Fetch, TheDeadlineCoversTheWholeChain) {
  server.on("/kolvera/version.json", HttpResponse{302, "", {{"Location", "/kolvera/slow"}}});
  server.on("/kolvera/slow", HttpResponse{200, "{\"version\": \"7\"}" + QByteArray(2000, ' '), {}, true, 20});
  UpdateSettings s = settings();
  s.fetch_total_ms = 300;
  Result<Json> got = fetch_as_served(s);
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error(), "Der Server hat nicht rechtzeitig geantwortet.");
  // Both paths were requested, so the redirect had been followed and the time ran out during the
  // slow second answer.
  EXPECT_EQ(server.paths, (std::vector<std::string>{"/kolvera/version.json", "/kolvera/slow"}));
  EXPECT_TRUE(wait_until([&] { return server.dropped == 1; }));
}

// One client serves the whole test, which shows that a cancelled fetch leaves it ready for the
// next one.
TEST_F(Fetch, CancelEndsTheRequestAtOnceWithoutAnAnswer) {
  const HttpResponse drip{200, QByteArray(2000, ' '), {}, true, 20};
  UpdateClient client(settings());
  int answers = 0;
  // Straight away, and once a redirect led to the request that is running.
  const std::vector<std::string> chains[] = {{"/kolvera/version.json"},
                                             {"/kolvera/version.json", "/kolvera/b"}};
  for (const auto& chain : chains) {
    SCOPED_TRACE(chain.size());
    for (std::size_t i = 0; i + 1 < chain.size(); ++i)
      server.on(chain[i], HttpResponse{302, "", {{"Location", QByteArray::fromStdString(chain[i + 1])}}});
    server.on(chain.back(), drip);
    server.paths.clear();
    server.dropped = 0;
    ASSERT_TRUE(client.fetch_version([&](Result<Json>) { ++answers; }));
    // Cancelling only after the server has seen the whole chain makes sure that the last, dripping
    // request is the one being cut off.
    ASSERT_TRUE(wait_until([&] { return server.paths == chain; }));
    client.cancel_fetch();
    // Checked before the event loop turns again: the state changes inside cancel_fetch() itself.
    EXPECT_FALSE(client.fetching());
    EXPECT_TRUE(wait_until([&] { return server.dropped == 1; }));
    // The loop has turned since the cancel, while waiting for the server, so a late callback would
    // have shown up by now.
    EXPECT_EQ(answers, 0);
  }
  // The next check runs as usual.
  server.on("/kolvera/version.json", 200, "{}");
  // An error adds 100, so a failed fetch cannot pass for the single good answer expected below.
  ASSERT_TRUE(client.fetch_version([&](Result<Json> r) { answers += r.ok() ? 1 : 100; }));
  ASSERT_TRUE(wait_until([&] { return answers != 0; }));
  EXPECT_EQ(answers, 1);
}

// A key pair made for the test, and signatures with it.
struct Keys {
  Keys() {
    // sodium_init() returns 0 the first time, 1 when the library is already initialised and -1 on
    // failure. Several Keys are made in one process, so 1 has to be accepted.
    EXPECT_GE(sodium_init(), 0);
    crypto_sign_keypair(pk, sk);
    // Two hex digits per byte, and one more character for the terminating zero that
    // sodium_bin2hex() writes.
    char hex[crypto_sign_PUBLICKEYBYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, pk, sizeof pk);
    public_hex = hex;
  }
  // Makes a detached signature, which holds the signature bytes alone and not the signed data. Its
  // length is fixed, so the output parameter for it can be null.
  QByteArray sign(const QByteArray& data) const {
    QByteArray sig(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(data.constData()), data.size(), sk);
    return sig;
  }
  unsigned char pk[crypto_sign_PUBLICKEYBYTES];
  unsigned char sk[crypto_sign_SECRETKEYBYTES];
  std::string public_hex;
};

// A signature is accepted as raw bytes or as hex text with a line end. The other calls each spoil
// one input: the key, the signer, the signed content, an empty signature, an empty or malformed
// key, a missing file. They come back as error results.
TEST(Signature, OnlyTheRightKeyAndContentVerify) {
  QTemporaryDir tmp;
  const std::string path = (tmp.path() + "/setup.exe").toStdString();
  const QByteArray data = "MZ installer bytes";
  ASSERT_TRUE(write_file_atomic(path, data.toStdString()).ok());
  Keys keys, other;
  const QByteArray sig = keys.sign(data);
  char hex[crypto_sign_BYTES * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, reinterpret_cast<const unsigned char*>(sig.constData()), sig.size());

  EXPECT_TRUE(verify_file_signature(path, sig.toStdString(), keys.public_hex).ok());
  EXPECT_TRUE(verify_file_signature(path, std::string(hex) + "\n", keys.public_hex).ok());
  EXPECT_FALSE(verify_file_signature(path, sig.toStdString(), other.public_hex).ok());
  EXPECT_FALSE(verify_file_signature(path, other.sign(data).toStdString(), keys.public_hex).ok());
  EXPECT_FALSE(verify_file_signature(path, keys.sign("other").toStdString(), keys.public_hex).ok());
  EXPECT_FALSE(verify_file_signature(path, "", keys.public_hex).ok());
  EXPECT_FALSE(verify_file_signature(path, sig.toStdString(), "").ok());
  EXPECT_FALSE(verify_file_signature(path, sig.toStdString(), "zz").ok());
  EXPECT_FALSE(verify_file_signature(path + ".missing", sig.toStdString(), keys.public_hex).ok());
}

// Serves an installer and its signature, and sends the client's temporary files into a folder of
// the test's own, so that leftovers() can show what a download left there.
class Download : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.listening());
    ASSERT_TRUE(tmp.isValid());
    old_tmp = qgetenv("TMPDIR");
    // On Unix, Qt takes its temporary folder from TMPDIR. It has to be set before a client starts
    // a download.
    qputenv("TMPDIR", tmp.path().toUtf8());
    // 20003 bytes with a distinct ending, so a file cut off near its end would not compare equal.
    installer = QByteArray(20000, 'x') + "end";
  }
  void TearDown() override { qputenv("TMPDIR", old_tmp); }

  UpdateSettings settings() const {
    UpdateSettings s;
    s.server = server.base().toStdString();
    s.public_key_hex = keys.public_hex;
    return s;
  }
  void serve(const QByteArray& body, const QByteArray& sig) {
    server.on("/dl/Setup.exe", 200, body);
    server.on("/dl/Setup.exe.sig", 200, sig);
  }
  // Starts out as an error, so a callback that does not come reads as a failed download.
  struct Outcome {
    Result<std::string> result{Error{"no answer"}};
    std::vector<double> steps;
  };
  // Runs one download to its end and collects the progress values. The client is destroyed on
  // return, so what the tests check afterwards, such as the finished installer, has to outlast it.
  Outcome run(UpdateSettings s, const std::string& path = "/dl/Setup.exe") {
    UpdateClient client(std::move(s));
    Outcome out;
    bool done = false;
    EXPECT_TRUE(client.download(server.url(path), {[&](double p) { out.steps.push_back(p); },
                                                   [&](Result<std::string> r) {
                                                     out.result = std::move(r);
                                                     done = true;
                                                   }}));
    // The event loop has not turned since the first call, so that download is certain to be still
    // open.
    EXPECT_FALSE(client.download(server.url(path), {}));  // one download at a time
    EXPECT_TRUE(wait_until([&] { return done; }));
    return out;
  }
  // What the downloads left in the temporary folder.
  QStringList leftovers() const {
    return QDir(tmp.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
  }

  HttpServer server;
  QTemporaryDir tmp;
  QByteArray old_tmp, installer;
  Keys keys;
};

TEST_F(Download, AVerifiedInstallerLandsInAPrivateFolder) {
  serve(installer, keys.sign(installer));
  Outcome o = run(settings());
  ASSERT_TRUE(o.result.ok()) << o.result.error();
  const QFileInfo file(QString::fromStdString(*o.result));
  EXPECT_EQ(file.fileName(), "Setup.exe");
  EXPECT_EQ(*read_file(*o.result), installer.toStdString());
  struct stat st {};
  ASSERT_EQ(::stat(file.absolutePath().toLocal8Bit().constData(), &st), 0);
  // Only the owner may enter the folder, so other ordinary users can neither read nor replace the
  // installer in it.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // Dropping the last path component gives the parent, which shows that the private folder lies
  // directly in the temporary folder.
  EXPECT_EQ(file.absolutePath().section('/', 0, -2), QFileInfo(tmp.path()).absoluteFilePath());
  ASSERT_FALSE(o.steps.empty());
  EXPECT_DOUBLE_EQ(o.steps.back(), 100.0);
  EXPECT_TRUE(std::is_sorted(o.steps.begin(), o.steps.end()));
  EXPECT_EQ(server.agents, (std::vector<std::string>{"Kolvera/6.0", "Kolvera/6.0"}));
  // The signature is requested after the installer, at the installer's address with ".sig" added.
  EXPECT_EQ(server.paths, (std::vector<std::string>{"/dl/Setup.exe", "/dl/Setup.exe.sig"}));
}

// The signature's address and the local file name both come from the address first asked for, not
// from where the redirects end: the installer arrives from Setup-6.1.exe, yet "/dl/Setup.exe.sig"
// is requested and the file is called Setup.exe.
TEST_F(Download, RedirectsLeadToTheInstallerAndItsSignature) {
  auto to = [](const char* where) { return HttpResponse{302, "redirect body", {{"Location", where}}}; };
  server.on("/dl/Setup.exe", to("/dl/a/Setup.exe"));
  server.on("/dl/a/Setup.exe", to("/files/Setup-6.1.exe"));
  server.on("/files/Setup-6.1.exe", 200, installer);
  server.on("/dl/Setup.exe.sig", to("/files/Setup-6.1.exe.sig"));
  server.on("/files/Setup-6.1.exe.sig", 200, keys.sign(installer));
  Outcome o = run(settings());
  ASSERT_TRUE(o.result.ok()) << o.result.error();
  EXPECT_EQ(*read_file(*o.result), installer.toStdString());  // nothing of the redirects' bodies
  EXPECT_EQ(QFileInfo(QString::fromStdString(*o.result)).fileName(), "Setup.exe");
  ASSERT_FALSE(o.steps.empty());
  EXPECT_DOUBLE_EQ(o.steps.back(), 100.0);
  EXPECT_EQ(server.paths,
            (std::vector<std::string>{"/dl/Setup.exe", "/dl/a/Setup.exe", "/files/Setup-6.1.exe",
                                      "/dl/Setup.exe.sig", "/files/Setup-6.1.exe.sig"}));
}

TEST_F(Download, WithoutALengthThereIsNoProgressButTheInstallerStillVerifies) {
  // The false leaves out the Content-Length header. Without a total there is no percentage to
  // report, so the progress callback does not run.
  server.on("/dl/Setup.exe", HttpResponse{200, installer, {}, false});
  server.on("/dl/Setup.exe.sig", 200, keys.sign(installer));
  Outcome o = run(settings());
  ASSERT_TRUE(o.result.ok()) << o.result.error();
  EXPECT_TRUE(o.steps.empty());
}

TEST_F(Download, FailuresLeaveNothingBehind) {
  UpdateSettings capped = settings();
  // Far below the 20003 bytes served. With a length header the excess is known in advance; without
  // one it can show only as the bytes come in.
  capped.max_installer_bytes = 1000;
  UpdateSettings no_key = settings();
  no_key.public_key_hex.clear();
  // The rows try to have one thing wrong each. In "error status" the signature does match the
  // body, so the status has to cause the failure. "Short download" announces 40000 bytes and
  // delivers 20003. An empty reason accepts whatever error text comes.
  const struct {
    const char* name;
    HttpResponse installer_response;
    HttpResponse sig_response;
    UpdateSettings settings;
    const char* why;
  } cases[] = {
      {"bad signature", {200, installer, {}}, {200, keys.sign("something else"), {}}, settings(), "ungültig"},
      {"missing signature", {200, installer, {}}, {404, "gone", {}}, settings(), "fehlt"},
      {"signature of another key",
       {200, installer, {}},
       {200, Keys().sign(installer), {}},
       settings(),
       "ungültig"},
      {"no key configured",
       {200, installer, {}},
       {200, keys.sign(installer), {}},
       no_key,
       "Signaturschlüssel"},
      {"announced size above the cap",
       {200, installer, {}},
       {200, keys.sign(installer), {}},
       capped,
       "größer"},
      {"unannounced size above the cap",
       {200, installer, {}, false},
       {200, keys.sign(installer), {}},
       capped,
       "größer"},
      {"short download",
       {200, installer, {{"Content-Length", "40000"}}, false},
       {200, keys.sign(installer), {}},
       settings(),
       ""},
      {"length not a number",
       {200, installer, {{"Content-Length", "12abc"}}, false},
       {200, keys.sign(installer), {}},
       settings(),
       "Länge"},
      {"error status", {404, "nope", {}}, {200, keys.sign("nope"), {}}, settings(), "404"},
      {"redirect loop",
       {302, "", {{"Location", "/dl/./Setup.exe"}}},
       {200, keys.sign(installer), {}},
       settings(),
       "zu oft"},
      {"redirect to another scheme",
       {302, "", {{"Location", "ftp://127.0.0.1/Setup.exe"}}},
       {200, "", {}},
       settings(),
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.on("/dl/Setup.exe", c.installer_response);
    server.on("/dl/Setup.exe.sig", c.sig_response);
    Outcome o = run(c.settings);
    ASSERT_FALSE(o.result.ok());
    EXPECT_THAT(o.result.error(), HasSubstr(c.why));
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(", ").toStdString();
  }
  // Without a usable key not even the download is requested.
  for (const char* key : {"", "00", "not hex at all, but sixty-four characters long, or nearly so!!"}) {
    // The keys tried are empty, valid hex of the wrong length, and no hex at all. run() still
    // expects download() to return true, so the refusal arrives through the callback, and the
    // empty path list shows that no request was sent.
    server.paths.clear();
    no_key.public_key_hex = key;
    EXPECT_FALSE(run(no_key).result.ok());
    EXPECT_TRUE(server.paths.empty());
  }
}

// A download slower than the minimum rate ends and leaves nothing; one the user cancels likewise, at once,
// after part of it was already written to its file.
TEST_F(Download, ASlowOrCancelledDownloadEndsAndLeavesNothing) {
  // At one byte every 20 ms the whole installer would take about 400 seconds, so both the rate
  // limit and the later cancel strike while it is under way.
  server.on("/dl/Setup.exe", HttpResponse{200, installer, {}, true, 20});
  UpdateSettings s = settings();
  s.download_rate_window_ms = 300;  // a byte every 20 ms is far below 1 KB/s
  Outcome o = run(s);
  ASSERT_FALSE(o.result.ok());
  EXPECT_EQ(o.result.error(), "Der Download ist zu langsam.");
  EXPECT_TRUE(leftovers().isEmpty());
  EXPECT_TRUE(wait_until([&] { return server.dropped == 1; }));

  UpdateClient client(settings());
  int answers = 0;
  ASSERT_TRUE(client.download(server.url("/dl/Setup.exe"), {{}, [&](Result<std::string>) { ++answers; }}));
  auto written = [&] {
    const QStringList dirs = leftovers();
    // Until exactly one folder exists there is no file to measure, and that counts as nothing
    // written.
    if (dirs.size() != 1) return qint64{0};
    return QFileInfo(tmp.path() + "/" + dirs[0] + "/Setup.exe").size();
  };
  ASSERT_TRUE(wait_until([&] { return written() >= 3; }));  // written as it arrives
  client.cancel_download();
  EXPECT_FALSE(client.downloading());
  // No event loop turn lies between the cancel and this check, so cancel_download() has to remove
  // the partly written file before it returns.
  EXPECT_TRUE(leftovers().isEmpty());
  // The counter was not reset after the slow download above, so this second broken connection
  // makes two.
  EXPECT_TRUE(wait_until([&] { return server.dropped == 2; }));
  EXPECT_EQ(answers, 0);
}

TEST_F(Download, ClosingTheProgramMidwayAnswersNothingAndLeavesNothing) {
  serve(installer, keys.sign(installer));
  // Declared outside the block because the callback refers to it and must find it alive even if it
  // were called after the client is gone.
  bool answered = false;
  {
    UpdateClient client(settings());
    ASSERT_TRUE(
        client.download(server.url("/dl/Setup.exe"), {{}, [&](Result<std::string>) { answered = true; }}));
    // The folder is created within download() itself, before the event loop has delivered any
    // data, so there is something for the destructor to clean up.
    EXPECT_FALSE(leftovers().isEmpty());
  }
  // Gives events that are still queued a chance to run, so a late callback would be noticed.
  QTest::qWait(100);
  EXPECT_FALSE(answered);
  EXPECT_TRUE(leftovers().isEmpty());
}

// download() returns true for these addresses too and reports the refusal through the callback, so
// a caller has to wait for the answer even when the address is empty. No folder is left behind.
TEST_F(Download, AddressesThatAreNotHttpAreRefused) {
  for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x.exe", "not a url", ""}) {
    UpdateClient client(settings());
    std::optional<Result<std::string>> got;
    ASSERT_TRUE(client.download(url, {{}, [&](Result<std::string> r) { got = std::move(r); }}));
    ASSERT_TRUE(wait_until([&] { return got.has_value(); }));
    EXPECT_FALSE(got->ok()) << url;
  }
  EXPECT_TRUE(leftovers().isEmpty());
}

}  // namespace
}  // namespace kolvera

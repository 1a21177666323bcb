/*
 * Checks how a failed start is reported and what the main window is called. An exception passes
 * through describe_exception, which yields type name, message and report, and start_error_text
 * joins such parts into the text for the user. The tests fix the layout of that text, its limit of
 * 600 code points of report, and the place a located error names. The last test changes the global
 * language and puts it back.
 */
#include "app/startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "app/main_window_factory.h"
#include "common/errors.h"
#include "common/text.h"
#include "common/texts.h"

namespace kolvera {
namespace {

TEST(StartError, TextJoinsItsPartsInOrder) {
  EXPECT_EQ(start_error_text("kolvera::FolderError", "Ordner fehlt",
                             "  at x.cpp:3\nkolvera::FolderError: Ordner fehlt"),
            "Das Tool konnte nicht gestartet werden:\n\nkolvera::FolderError: Ordner fehlt\n\n"
            "  at x.cpp:3\nkolvera::FolderError: Ordner fehlt");
  // No message: the type, ": " and both line breaks all the same.
  EXPECT_EQ(start_error_text("std::bad_alloc", "", "std::bad_alloc"),
            "Das Tool konnte nicht gestartet werden:\n\nstd::bad_alloc: \n\nstd::bad_alloc");
  EXPECT_EQ(kStartErrorTitle, "Kolvera – Startfehler");
}

TEST(StartError, ReportIsCutToItsLast600CodePoints) {
  const std::string prefix = "Das Tool konnte nicht gestartet werden:\n\nE: m\n\n";
  // The end of the report is kept, and code points count, not bytes. "xü" plus 599 letters is 601
  // code points, so only the x goes; keeping 600 bytes would split the ü. The last case has 1005
  // code points: 405 b's fall away, 595 stay in front of the five characters of "\nE: m".
  const struct {
    std::string report;
    std::string shown;
  } cases[] = {
      {std::string(600, 'a'), std::string(600, 'a')},
      {"ü" + std::string(599, 'a'), "ü" + std::string(599, 'a')},  // 600 code points, 601 bytes
      {"xü" + std::string(599, 'a'), "ü" + std::string(599, 'a')},
      {std::string(1000, 'b') + "\nE: m", std::string(595, 'b') + "\nE: m"},
  };
  for (const auto& c : cases) {
    const std::string text = start_error_text("E", "m", c.report);
    EXPECT_EQ(text, prefix + c.shown);
    EXPECT_LE(cp_length(text) - cp_length(prefix), 600u);
  }
}

TEST(StartError, ExceptionsAreDescribedByTypeMessageAndPlace) {
  int line = 0;
  auto thrown_here = [&] {
    // The throw must stay directly below this line, or the line number looked for in the report is
    // wrong.
    line = __LINE__ + 1;
    throw FolderError("Ordner kann nicht angelegt werden: /x");
  };
  std::exception_ptr located;
  try {
    thrown_here();
  } catch (...) {
    located = std::current_exception();
  }
  const ErrorDescription d = describe_exception(located);
  EXPECT_EQ(d.type_name, "kolvera::FolderError");
  EXPECT_EQ(d.message, "Ordner kann nicht angelegt werden: /x");
  EXPECT_NE(d.report.find("tests/app/test_startup.cpp:" + std::to_string(line)), std::string::npos)
      << d.report;
  const std::string last = "\nkolvera::FolderError: Ordner kann nicht angelegt werden: /x";
  ASSERT_GE(d.report.size(), last.size());
  EXPECT_EQ(d.report.substr(d.report.size() - last.size()), last);

  const ErrorDescription runtime = describe_exception(std::make_exception_ptr(std::runtime_error("kaputt")));
  EXPECT_EQ(runtime.type_name, "std::runtime_error");
  EXPECT_EQ(runtime.report, "std::runtime_error: kaputt");

  // Without a message the report is the bare type name, with no ": " after it, unlike the heading
  // that start_error_text builds.
  const ErrorDescription empty = describe_exception(std::make_exception_ptr(std::logic_error("")));
  EXPECT_EQ(empty.message, "");
  EXPECT_EQ(empty.report, "std::logic_error");

  const ErrorDescription fs = describe_exception(std::make_exception_ptr(
      std::filesystem::filesystem_error("x", std::make_error_code(std::errc::permission_denied))));
  EXPECT_EQ(fs.type_name, "std::filesystem::filesystem_error");

  // An exception not derived from std::exception still gets its type name, but has no message to
  // read.
  const ErrorDescription other = describe_exception(std::make_exception_ptr(42));
  EXPECT_EQ(other.type_name, "int");
  EXPECT_EQ(other.message, "");
}

TEST(MainWindowFactory, WindowIsTitledKolveraInBothLanguages) {
  const std::string saved = language();
  for (std::string_view lang : {"de", "en"}) {
    set_language(lang);
    const auto window = create_main_window();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Kolvera"));
  }
  set_language(saved);
}

}  // namespace
}  // namespace kolvera

/*
 * Drives the changelog window through its widgets, against a log held by the test. The window
 * reads the log through one callback and hands new messages to another, which appends them with a
 * fixed time so that the shown text is predictable.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include "model/changelog.h"
#include "reports/ui/changelog_window.h"

using namespace kolvera;

namespace {
// The log is declared before the window because the window's callbacks refer to it, so it is built
// first and destroyed last.
struct History {
  Json log = Json::array();
  ChangelogWindow window{nullptr, [this]() -> const Json& { return log; },
                         [this](const std::string& m) { append_change(log, "05.06.2026 07:08", m); }};
  std::string shown() const { return window.list()->toPlainText().toStdString(); }
};
}  // namespace

TEST(ChangelogWindow, EmptyThenAManualEntry) {
  History h;
  EXPECT_EQ(h.shown(), "(Keine Einträge)");
  EXPECT_TRUE(h.window.list()->isReadOnly());
  EXPECT_GE(h.window.width(), 560);
  EXPECT_EQ(h.window.minimumSize(), QSize(480, 420));
  h.window.entry()->setText("  Kabel getauscht  ");
  h.window.add_button()->click();
  EXPECT_EQ(h.shown(), "05.06.2026 07:08  [Manual] Kabel getauscht");
  EXPECT_EQ(h.window.entry()->text(), "");
  EXPECT_TRUE(h.window.list()->isReadOnly());
  // In a Qt dialog, Enter in a text field presses an auto-default button.
  EXPECT_FALSE(h.window.add_button()->autoDefault());
  EXPECT_FALSE(h.window.close_button()->autoDefault());
}

TEST(ChangelogWindow, BlankEntryAddsNothingAndStays) {
  History h;
  h.window.entry()->setText("   ");
  h.window.add_button()->click();
  EXPECT_TRUE(h.log.empty());
  EXPECT_EQ(h.window.entry()->text(), "   ");
}

TEST(ChangelogWindow, NewestFirstAsPlainText) {
  History h;
  // Both entries bear the same time, so the order shown comes from their place in the log.
  h.log.push_back({{"ts", "01.01.2026 10:00"}, {"msg", "erst"}});
  h.log.push_back({{"ts", "01.01.2026 10:00"}, {"msg", "<b>nicht fett</b>"}});
  // The log was changed without the window, which has to be told to read it again.
  h.window.refill();
  EXPECT_EQ(h.shown(), "01.01.2026 10:00  <b>nicht fett</b>\n01.01.2026 10:00  erst");
}

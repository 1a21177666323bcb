/*
 * Tests the cable plan and statistics windows as a user would see them. The cable plan window
 * reads the document through a callback and passes a cable's id to a second one for editing;
 * filter, sorting and edits then show in its model, count label and totals. The column helper
 * reads one column in shown order.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "../report_fixture.h"
#include "common/texts.h"
#include "reports/ui/cable_plan_window.h"
#include "reports/ui/statistics_window.h"

using namespace kolvera;
using kolvera::testing_reports::project;

namespace {

std::string column(const CablePlanModel& m, int col) {
  std::string out;
  for (int r = 0; r < m.rowCount(); ++r)
    out += (r ? "," : "") + m.data(m.index(r, col), Qt::DisplayRole).toString().toStdString();
  return out;
}

}  // namespace

TEST(CablePlanWindow, FilterSortAndEditFollowTheModel) {
  set_language("de");
  Document doc =
      project({"Core", "Edge"},
              {{1, 2, "Kupfer", "5"}, {2, 1, "Kupfer", "20"}, {1, 2, "LWL Multimode", "100", "", "LC", ""}});
  std::vector<std::int64_t> edited;
  CablePlanWindow w(
      nullptr, [&]() -> const Document& { return doc; },
      [&](std::int64_t id) {
        // The callback changes the document itself and returns true, after which the window shows
        // the new length.
        edited.push_back(id);
        doc.connections.find(id)->meter = "7";  // what the cable editor would do
        return true;
      });
  CablePlanModel& m = *w.model();
  EXPECT_EQ(m.rowCount(), 3);
  EXPECT_EQ(w.count_label()->text().toStdString(), "3 Verbindungen");
  // Only the copper cables count here: 5 + 20 = 25. The 100 belongs to the multimode cable.
  EXPECT_EQ(w.summary()[0]->text().toStdString(), "  Kupfer: 2×  |  25.0 m");
  EXPECT_EQ(m.headerData(KP_LAENGE, Qt::Horizontal, Qt::DisplayRole).toString().toStdString(), "Länge (m)");
  EXPECT_EQ(m.data(m.index(2, 0), Qt::ForegroundRole).value<QColor>(), QColor("#4fc3f7"));

  w.sort_by(KP_LAENGE);
  EXPECT_EQ(column(m, KP_LAENGE), "100,20,5");
  w.sort_by(KP_LAENGE);
  EXPECT_EQ(column(m, KP_LAENGE), "5,20,100");

  w.filter()->setText("lc");  // back in model order
  EXPECT_EQ(column(m, KP_LAENGE), "100");
  EXPECT_EQ(w.count_label()->text().toStdString(), "1 Verbindung");
  w.filter()->setText("");
  w.sort_by(KP_LAENGE);  // the remembered direction flips on
  EXPECT_EQ(column(m, KP_LAENGE), "100,20,5");

  w.open_row(1);  // the cable with "20"
  ASSERT_EQ(edited.size(), 1u);
  EXPECT_EQ(edited[0], 2);
  // The edit puts the rows back in document order; sorted as text, downwards, they would read 7,
  // 5, 100.
  EXPECT_EQ(column(m, KP_LAENGE), "5,7,100");
  EXPECT_EQ(w.summary()[0]->text().toStdString(), "  Kupfer: 2×  |  12.0 m");  // totals follow the edit

  // Rows outside the table, below 0 or past the end, open no editor.
  w.open_row(-1);
  w.open_row(99);
  EXPECT_EQ(edited.size(), 1u);
}

// Typing into the opened window filters nothing until the user goes to the field.
TEST(CablePlanWindow, TheFilterFieldDoesNotTakeTheFocusOnOpening) {
  Document doc = project({"Core", "Edge"}, {{1, 2, "Kupfer", "5"}});
  CablePlanWindow* w = show_cable_plan(
      nullptr, [&]() -> const Document& { return doc; }, [](std::int64_t) { return false; });
  QApplication::setActiveWindow(w);
  // Without an active window no widget has the focus, and the checks below would prove nothing.
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  EXPECT_FALSE(w->filter()->hasFocus());
  EXPECT_NE(QApplication::focusWidget(), w->filter());
  // The key goes to whichever widget has the focus, as real typing would.
  QTest::keyClicks(QApplication::focusWidget(), "x");
  EXPECT_TRUE(w->filter()->text().isEmpty());
  EXPECT_EQ(w->model()->rowCount(), 1);
  w->close();
  // Deferred deletions wait for an event loop, so they are run here, while the document that the
  // callbacks refer to still exists.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(StatisticsWindow, ShowsTheLines) {
  set_language("de");
  Document doc = project({"A"}, {{1, 1, "Kupfer", "12.5"}});
  StatisticsWindow w(nullptr, compute_statistics(doc));
  std::vector<std::string> texts;
  // Caption and value are separate labels, so each is looked up on its own.
  for (QLabel* l : w.list()->findChildren<QLabel*>()) texts.push_back(l->text().toStdString());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "  → Gesamtlänge Kupfer"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "12.5 m"), texts.end());
  EXPECT_EQ(w.size(), QSize(480, 550));
}

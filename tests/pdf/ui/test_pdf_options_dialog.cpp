/*
 * Drives the options dialog as a user would, through clicks and steps on its widgets, and reads
 * the outcome from answer(), which stays empty until an export succeeds. The two flags passed to
 * the constructor set the starting design and whether the tiled choice is available. Export is
 * disabled until a paper format is picked, so the tests that expect an answer click a format
 * first. The last test goes through ask_pdf_options, which blocks in its own event loop and needs
 * its clicks queued beforehand.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "pdf/ui/pdf_options_dialog.h"
#include "support/spin_arrows.h"

namespace kolvera::pdf {
namespace {

TEST(PdfOptionsDialog, StartsWithoutFormatAndTheCanvasDesign) {
  for (bool dark : {true, false}) {
    PdfOptionsDialog dlg(nullptr, dark, true);
    EXPECT_FALSE(dlg.a4_button()->isChecked());
    EXPECT_FALSE(dlg.a3_button()->isChecked());
    EXPECT_FALSE(dlg.export_button()->isEnabled());
    EXPECT_FALSE(dlg.multipage_box()->isChecked());
    EXPECT_DOUBLE_EQ(dlg.scale_box()->value(), 1.5);
    EXPECT_EQ(dlg.dark_button()->isChecked(), dark);
    EXPECT_EQ(dlg.light_button()->isChecked(), !dark);
    // Sized by its content: nothing is cut off, and at least the least size.
    EXPECT_GE(dlg.width(), std::max(360, dlg.sizeHint().width()));
    EXPECT_GE(dlg.height(), std::max(320, dlg.sizeHint().height()));
    // A QPushButton in a dialog is autoDefault unless told otherwise, and Return could then press
    // it.
    EXPECT_FALSE(dlg.export_button()->autoDefault());
    EXPECT_FALSE(dlg.cancel_button()->autoDefault());
  }
}

// The print scale's step buttons show their arrows whichever design the canvas has.
TEST(PdfOptionsDialog, ScaleBoxShowsUpAndDownArrows) {
  for (bool dark : {true, false}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    PdfOptionsDialog dlg(nullptr, dark, true);
    dlg.show();
    // The pending show and paint events must run before the arrows are read from the box.
    QApplication::processEvents();
    EXPECT_EQ(testing::spin_arrows(dlg.scale_box()), "up/down");
    // At the end of the range the arrow that can go no further is greyed.
    dlg.scale_box()->stepBy(100);
    EXPECT_EQ(testing::spin_arrows(dlg.scale_box()), "none/down");
  }
}

TEST(PdfOptionsDialog, ExportAnswersTheChoicesAndCancelNothing) {
  PdfOptionsDialog dlg(nullptr, true, true);
  dlg.export_button()->click();  // disabled: nothing happens
  EXPECT_FALSE(dlg.answer());
  dlg.a4_button()->click();
  EXPECT_TRUE(dlg.export_button()->isEnabled());
  dlg.a3_button()->click();
  EXPECT_TRUE(dlg.export_button()->isEnabled());
  dlg.multipage_box()->setChecked(true);
  dlg.scale_box()->stepBy(2);
  dlg.light_button()->click();
  dlg.export_button()->click();
  ASSERT_TRUE(dlg.answer());
  // A3 replaces the earlier A4, and two steps of 0.25 take the scale from 1.5 to 2.0.
  EXPECT_EQ(*dlg.answer(), (PdfExportOptions{"A3", true, 2.0, false, false}));

  PdfOptionsDialog cancelled(nullptr, true, true);
  cancelled.a4_button()->click();
  cancelled.cancel_button()->click();
  EXPECT_FALSE(cancelled.answer());
}

TEST(PdfOptionsDialog, ScaleStaysInItsRangeAndTiledNeedsTheTiledDocument) {
  PdfOptionsDialog dlg(nullptr, true, false);
  EXPECT_FALSE(dlg.multipage_box()->isEnabled());
  // A hundred steps of 0.25 would move the value by 25, so both calls stop at the limits.
  dlg.scale_box()->stepBy(-100);
  EXPECT_DOUBLE_EQ(dlg.scale_box()->value(), 0.5);
  dlg.scale_box()->stepBy(100);
  EXPECT_DOUBLE_EQ(dlg.scale_box()->value(), 4.0);
  EXPECT_EQ(dlg.scale_box()->text(), "4.00");  // a point in every language
  // setChecked works on a disabled box too, so the answer itself has to leave multipage off.
  dlg.multipage_box()->setChecked(true);
  dlg.a4_button()->click();
  dlg.export_button()->click();
  ASSERT_TRUE(dlg.answer());
  EXPECT_FALSE(dlg.answer()->multipage);
}

TEST(PdfOptionsDialog, AskRunsModallyAndReturnsTheAnswer) {
  // Queued before the blocking call, so it fires inside the dialog's event loop; placed after it,
  // the clicks would never come.
  QTimer::singleShot(0, [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* dlg = dynamic_cast<PdfOptionsDialog*>(w)) {
        dlg->a4_button()->click();
        dlg->export_button()->click();
      }
  });
  const auto answer = ask_pdf_options(nullptr, false, true);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->fmt, "A4");
  EXPECT_FALSE(answer->dark_mode);
}

}  // namespace
}  // namespace kolvera::pdf

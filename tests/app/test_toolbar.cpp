/*
 * Checks the toolbar from its pure overflow rule up to the live row, and then the search bar. The
 * rule gets item widths and a row width and decides which items stay; the live tests resize a real
 * window, let the row apply the rule and compare what is hidden with what the popup lists. Button
 * clicks arrive as operation names in a callback, which the tests record. Language and Qt
 * translation are global, so tests that switch them return to German at the end, which the
 * expected captions elsewhere rely on.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <set>

#include "app/qt_language.h"
#include "app/search_bar.h"
#include "app/toolbar.h"
#include "common/texts.h"
#include "widgets/window_geometry.h"

using namespace kolvera;

namespace {

using K = ToolbarKind;

// Gives one character per item, "1" for visible. An undecided result has no entries and so gives
// "", as the table below expects.
std::string visible_mask(const OverflowDecision& d) {
  std::string s;
  for (bool v : d.visible) s += v ? '1' : '0';
  return s;
}

}  // namespace

TEST(OverflowRule, WhichItemsStayVisible) {
  // Widths plus allowances: 56, 14, 46, 14, 38, 66 = 234. Two separators and one label tell the separator
  // allowance (12) from the label allowance (8).
  const std::vector<OverflowItem> items = {{K::btn, 50}, {K::sep, 2},  {K::btn, 40},
                                           {K::sep, 2},  {K::lbl, 30}, {K::btn, 60}};
  const int more = 20;  // the overflow button takes 26
  // Two limits apply. The complete row is measured against the width less 2, a shortened one
  // against the width less the 26 of the overflow button. So one pixel less, 235 instead of 236,
  // takes the room from 234 to 209, and the last item (66) goes, leaving 168.
  struct Case {
    int width;
    bool decided;
    std::string visible;  // per item; "" when undecided
    bool show_more;
  } cases[] = {
      {1000, true, "111111", false}, {236, true, "111111", false},  // needed 234 is at most 236 - 2
      {235, true, "111110", true},  // room 209: 234 > 209, without the last 168 fits
      {194, true, "111110", true},  // room 168: exactly fits
      {193, true, "111100", true},  // room 167: the label goes too (130)
      {100, true, "110000", true},  // room 74: the first button and its separator (70)
      {95, true, "100000", true},   // room 69: only the first button (56)
      {81, true, "000000", true},   // room 55: not even the first button
      {50, true, "000000", true},    {49, false, "", false},  // not laid out yet
      {0, false, "", false},
  };
  for (const Case& c : cases) {
    const OverflowDecision d = overflow_visible_items(items, c.width, more);
    EXPECT_EQ(d.decided, c.decided) << c.width;
    EXPECT_EQ(visible_mask(d), c.visible) << c.width;
    EXPECT_EQ(d.show_more, c.show_more) << c.width;
  }
}

// Checks the rule on the real item list by its properties instead of fixed results: the visible
// items are a prefix, they fit, and one more would not.
TEST(OverflowRule, HiddenItemsAreAlwaysARunAtTheEndAndTheRestFits) {
  std::vector<OverflowItem> items;
  int needed = 0;
  for (const ToolbarItemSpec& s : toolbar_items()) {
    // Widths that follow the length of the operation name differ from button to button but are the
    // same in each run, without needing fonts or a window.
    const int w = s.kind == K::sep ? 2 : 40 + static_cast<int>(s.op.size());
    items.push_back({s.kind, w});
    needed += w + toolbar_allowance(s.kind);
  }
  const int more = 24;
  // Starts at 50, the smallest width that gets a decision, and runs past the needed width, so that
  // both shortened and complete rows occur.
  for (int width = 50; width < needed + 40; width += 7) {
    const OverflowDecision d = overflow_visible_items(items, width, more);
    ASSERT_TRUE(d.decided);
    ASSERT_EQ(d.show_more, needed > width - 2) << width;
    // Length of the visible prefix. The loop after it demands that nothing behind the first hidden
    // item is visible, so there can be no gaps.
    std::size_t shown = 0;
    while (shown < items.size() && d.visible[shown]) ++shown;
    for (std::size_t i = shown; i < items.size(); ++i) ASSERT_FALSE(d.visible[i]) << width << " item " << i;
    // A complete row has no next item, so the checks below, which read items[shown], apply to
    // shortened rows only.
    if (!d.show_more) continue;
    ASSERT_LT(shown, items.size()) << "the overflow button never stands beside a complete row";
    int used = 0;
    for (std::size_t i = 0; i < shown; ++i) used += items[i].width + toolbar_allowance(items[i].kind);
    EXPECT_LE(used, width - (more + 6)) << width;
    // The first hidden item must not fit as well; otherwise the rule would hide more than it has
    // to.
    const OverflowItem& next = items[shown];
    EXPECT_GT(used + next.width + toolbar_allowance(next.kind), width - (more + 6)) << width;
  }
}

namespace {

// A real window with the toolbar at its top. The window owns the row as its Qt parent, so row is
// never deleted here. Each operation is first recorded in ops and then passed to on_op, if a test
// has set one.
struct ToolbarWindow {
  QWidget window;
  ToolbarRow* row;
  std::vector<std::string> ops;
  std::function<void(const std::string&)> on_op;

  ToolbarWindow() {
    auto* col = new QVBoxLayout(&window);
    col->setContentsMargins(0, 0, 0, 0);
    row = new ToolbarRow(
        [this](const std::string& op) {
          ops.push_back(op);
          if (on_op) on_op(op);
        },
        true, &window);
    col->addWidget(row);
    col->addStretch(1);
  }

  // Brings the row to a width and applies the overflow rule at once. Calling check_overflow
  // directly spares the tests the wait for the delayed check that a resize arms.
  void show_at_width(int w) {
    window.resize(w, 200);
    if (!window.isVisible()) {
      window.show();
      EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Lets pending resize and layout events run first, so that the check measures the row at its
    // new width.
    QCoreApplication::processEvents();
    row->check_overflow();
  }

  // Asks isHidden, which tells whether the cell itself was hidden, and not isVisible, which would
  // also be false for each cell of a window not yet shown. The result is in row order, so it can
  // be compared with the popup's list.
  std::vector<std::string> hidden_button_texts() const {
    std::vector<std::string> out;
    for (const auto& e : row->items())
      if (e.kind == K::btn && e.cell->isHidden())
        out.push_back(static_cast<QPushButton*>(e.widget)->text().toStdString());
    return out;
  }
};

// Keeps the order in which the popup holds its buttons, so a comparison also checks the order of
// the entries.
std::vector<std::string> popup_texts(QWidget* popup) {
  std::vector<std::string> out;
  for (QPushButton* b : popup->findChildren<QPushButton*>()) out.push_back(b->text().toStdString());
  return out;
}

}  // namespace

TEST(ToolbarRow, CaptionsInRegistryOrder) {
  ToolbarWindow w;
  std::vector<std::string> captions;
  for (const auto& e : w.row->items()) {
    // The widget's real class decides here, not the recorded kind: whatever is neither button nor
    // label counts as a separator, "|".
    if (auto* b = qobject_cast<QPushButton*>(e.widget))
      captions.push_back(b->text().toStdString());
    else if (auto* l = qobject_cast<QLabel*>(e.widget))
      captions.push_back(l->text().toStdString());
    else
      captions.push_back("|");
  }
  const std::vector<std::string> want = {"Neu",
                                         "Öffnen",
                                         "Speichern",
                                         "PDF",
                                         "PNG",
                                         "Excel",
                                         "|",
                                         "Projektdaten",
                                         "|",
                                         "+ Gerät",
                                         "📋 Vorlage",
                                         "|",
                                         "Verbinden",
                                         "+ Notiz",
                                         "⬜ Zone",
                                         "Bild",
                                         "Duplizieren",
                                         "Löschen",
                                         "|",
                                         "⟲",
                                         "⟳",
                                         "|",
                                         "Zoom:",
                                         "+",
                                         "-",
                                         "Reset",
                                         "100%",
                                         "⊕ Zentrieren",
                                         "⬡ Automatisch ausrichten",
                                         "|",
                                         "☀ Hell"};
  EXPECT_EQ(captions, want);
}

// Every button says what it does; the menu's name where the menu has the command, with its shortcut in the
// interface language (Qt's translation names the keys).
TEST(ToolbarRow, EveryButtonHasATooltipWithItsCommandsNameAndShortcut) {
  const struct {
    const char* lang;
    std::vector<std::pair<std::string, std::string>> tips;  // op, tooltip
  } cases[] = {
      {"de",
       {{"new", "Neu (Strg+N)"},
        {"open", "Öffnen (Strg+O)"},
        {"export_pdf", "Als PDF exportieren"},
        {"edit_project", "Projektdaten"},
        {"add_node", "Gerät hinzufügen"},
        {"delete_selected", "Ausgewähltes löschen (Entf)"},
        {"undo", "Rückgängig (Strg+Z)"},
        {"redo", "Wiederholen (Strg+Y)"},
        {"zoom_in", "Vergrößern"},
        {"toggle_theme", "Hell/Dunkel umschalten"}}},
      {"en",
       {{"new", "New (Ctrl+N)"},
        {"open", "Open (Ctrl+O)"},
        {"export_pdf", "Export as PDF"},
        {"edit_project", "Project data"},
        {"add_node", "Add device"},
        {"delete_selected", "Delete selected (Del)"},
        {"undo", "Undo (Ctrl+Z)"},
        {"redo", "Redo (Ctrl+Y)"},
        {"zoom_in", "Zoom in"},
        {"toggle_theme", "Switch light/dark"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang);
    // Language and Qt translation are set before the toolbar is built, so that its texts are made
    // in the language under test.
    set_language(c.lang);
    ASSERT_NE(install_qt_translation(c.lang), nullptr);
    ToolbarWindow w;
    for (const auto& [op, tip] : c.tips) EXPECT_EQ(w.row->button(op)->toolTip().toStdString(), tip) << op;
    // Collects the tooltips met so far; insert reports false for a repeated one, so two buttons
    // with the same tooltip fail.
    std::set<std::string> seen;
    for (const auto& e : w.row->items()) {
      if (e.kind != K::btn) continue;
      const std::string tip = e.widget->toolTip().toStdString();
      EXPECT_FALSE(tip.empty()) << e.op;
      // A tooltip that begins like a text key means the key itself is shown because no text was
      // found for it.
      EXPECT_FALSE(tip.starts_with("tip_") || tip.starts_with("m_")) << e.op << ": no text for " << tip;
      EXPECT_TRUE(seen.insert(tip).second) << e.op << " shares its tooltip " << tip;
    }
    // A button moved into the overflow popup keeps its tooltip.
    w.show_at_width(500);
    w.row->open_overflow_menu();
    ASSERT_NE(w.row->overflow_popup(), nullptr);
    for (QPushButton* b : w.row->overflow_popup()->findChildren<QPushButton*>())
      EXPECT_FALSE(b->toolTip().isEmpty()) << b->text().toStdString();
    w.row->overflow_popup()->close();
  }
  // The setting outlives this test, and others compare with German captions.
  set_language("de");
  install_qt_translation("de");
}

TEST(ToolbarRow, WideWindowShowsEverythingAndNoOverflowButton) {
  ToolbarWindow w;
  w.show_at_width(3000);
  EXPECT_TRUE(w.row->more_button()->isHidden());
  EXPECT_TRUE(w.hidden_button_texts().empty());
  w.row->open_overflow_menu();
  EXPECT_EQ(w.row->overflow_popup(), nullptr) << "nothing hidden: no popup";
}

TEST(ToolbarRow, NarrowWindowOverflowsAndThePopupListsExactlyTheHiddenButtons) {
  ToolbarWindow w;
  w.show_at_width(700);
  QPushButton* more = w.row->more_button();
  ASSERT_FALSE(more->isHidden());
  // QRect::right() is the last column inside the rectangle, not the one after it. In a row 700
  // wide it is 697, which leaves columns 698 and 699 free.
  EXPECT_EQ(more->geometry().right(), w.row->width() - 3) << "at the right edge, 2 pixels in";

  // Items leave from the right end: the theme button first, every hidden item after every shown one.
  const auto& items = w.row->items();
  EXPECT_TRUE(items.back().cell->isHidden());
  std::size_t shown = 0;
  while (shown < items.size() && !items[shown].cell->isHidden()) ++shown;
  for (std::size_t i = shown; i < items.size(); ++i) EXPECT_TRUE(items[i].cell->isHidden()) << i;
  // What is shown ends left of the overflow button.
  EXPECT_LE(items[shown - 1].cell->mapTo(w.row, QPoint(items[shown - 1].cell->width(), 0)).x(), more->x());

  const std::vector<std::string> hidden = w.hidden_button_texts();
  ASSERT_FALSE(hidden.empty());
  w.row->open_overflow_menu();
  QWidget* popup = w.row->overflow_popup();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->isVisible());
  // Same entries in the same order: the popup continues the row where it was cut off.
  EXPECT_EQ(popup_texts(popup), hidden);
  const QPoint more_bottom_right = more->mapToGlobal(QPoint(more->width(), more->height()));
  // The + 1 again makes up for right() being the last column inside. The popup's right edge is
  // thus flush with the button's, and its top meets the button's bottom.
  EXPECT_EQ(popup->geometry().right() + 1, more_bottom_right.x());
  EXPECT_EQ(popup->geometry().top(), more_bottom_right.y());

  // Choosing an entry closes the popup before its command runs.
  bool popup_open_during_command = true;
  // Reads the popup's state at the moment the command runs. The flag starts as true, so the test
  // also fails if this callback is never reached.
  w.on_op = [&](const std::string&) { popup_open_during_command = popup->isVisible(); };
  // The theme button is the last item of the row, so its entry is the last in the popup.
  QPushButton* theme_entry = popup->findChildren<QPushButton*>().back();
  theme_entry->click();
  EXPECT_EQ(w.ops, std::vector<std::string>{"toggle_theme"});
  EXPECT_FALSE(popup_open_during_command);

  // Widening again brings every item back in order.
  w.show_at_width(3000);
  EXPECT_TRUE(more->isHidden());
  EXPECT_TRUE(w.hidden_button_texts().empty());
}

// The window on a screen 1920 pixels wide shows every item in both languages, also while a mode's
// caption says it is on.
TEST(ToolbarRow, AFullHdWindowShowsEveryItemWhileAModeIsOn) {
  const int width = main_window_geometry(1920, 1080).w;
  for (const char* lang : {"de", "en"}) {
    set_language(lang);
    install_qt_translation(lang);
    // Each mode is a pointer to the setter that turns it on; "none" has no setter and checks the
    // row with its ordinary captions.
    const struct {
      const char* mode;
      void (ToolbarRow::*set)(bool);
    } modes[] = {{"none", nullptr},
                 {"connect", &ToolbarRow::set_connect_active},
                 {"note", &ToolbarRow::set_note_active},
                 {"zone", &ToolbarRow::set_zone_active}};
    for (const auto& m : modes) {
      SCOPED_TRACE(std::string(lang) + " " + m.mode);
      ToolbarWindow w;
      if (m.set) (w.row->*m.set)(true);
      w.show_at_width(width);
      // Used only in the failure message, to show how much width the items want against what the
      // row has.
      const auto* frame = w.row->findChild<QWidget*>("toolbar_items");
      EXPECT_TRUE(w.row->more_button()->isHidden())
          << "items " << frame->sizeHint().width() << " in " << w.row->width();
      EXPECT_TRUE(w.hidden_button_texts().empty());
      EXPECT_TRUE(w.row->theme_btn()->isVisible());
    }
  }
  set_language("de");
  install_qt_translation("de");
}

TEST(ToolbarRow, OverflowsExactlyWhenTheItemsAndTheirAllowancesNoLongerFit) {
  ToolbarWindow w;
  w.show_at_width(3000);
  // The items as laid out, plus the allowances beyond their margins: 2 more for each of the two labels.
  const auto* frame = w.row->findChild<QWidget*>("toolbar_items");
  ASSERT_NE(frame, nullptr);
  const int needed = frame->sizeHint().width() + 4;
  // The smallest row that still shows everything, since 2 pixels are kept free. One pixel less, in
  // the second step below, must bring up the overflow button.
  w.show_at_width(needed + 2);
  EXPECT_TRUE(w.row->more_button()->isHidden()) << "needed " << needed << " fits a row of " << needed + 2;
  w.show_at_width(needed + 1);
  EXPECT_FALSE(w.row->more_button()->isHidden()) << "needed " << needed << " exceeds a row of " << needed + 1;
}

TEST(ToolbarRow, PopupShowsTheCaptionOfTheMomentOnTheColourOfCreation) {
  ToolbarWindow w;
  // The mode is turned on before the row is narrowed, so the popup is built when the button
  // already has its active caption and colour.
  w.row->set_connect_active(true);
  w.show_at_width(300);
  // Overflow hides the cell around a button, not the button itself, hence the look at the parent.
  ASSERT_TRUE(w.row->connect_btn()->parentWidget()->isHidden());
  EXPECT_TRUE(w.row->connect_btn()->styleSheet().contains("#065f46"));
  w.row->open_overflow_menu();
  ASSERT_NE(w.row->overflow_popup(), nullptr);
  QPushButton* entry = nullptr;
  for (QPushButton* b : w.row->overflow_popup()->findChildren<QPushButton*>())
    if (b->text() == "Verbinden (aktiv)") entry = b;
  ASSERT_NE(entry, nullptr);
  // The entry takes over the current caption but has the inactive colour, although the button in
  // the row has the active one.
  EXPECT_TRUE(entry->styleSheet().contains("#374151"));
  EXPECT_FALSE(entry->styleSheet().contains("#065f46"));
  // Separators and labels are never listed.
  for (QPushButton* b : w.row->overflow_popup()->findChildren<QPushButton*>()) {
    EXPECT_NE(b->text(), "Zoom:");
    EXPECT_NE(b->text(), "100%");
  }
}

TEST(ToolbarRow, ResizeArmsOneDebouncedCheck) {
  ToolbarWindow w;
  w.show_at_width(3000);
  ASSERT_TRUE(w.row->more_button()->isHidden());
  // Resizes the window directly, because show_at_width would run the check itself and hide the
  // delay this test is about.
  w.window.resize(600, 200);
  QCoreApplication::processEvents();
  EXPECT_TRUE(w.row->overflow_check_pending());
  EXPECT_TRUE(w.row->more_button()->isHidden()) << "nothing changes before the check runs";
  // Keeps the event loop running until the delayed check has fired; only then may the overflow
  // button be there.
  QTRY_VERIFY(!w.row->overflow_check_pending());
  EXPECT_FALSE(w.row->more_button()->isHidden());
}

TEST(ToolbarRow, ModeSettersChangeCaptionAndColour) {
  ToolbarWindow w;
  // Each setter is tried on and then off, so the way back is checked too. The image button has the
  // same caption in both states and shows its mode by colour alone.
  struct Case {
    std::function<void(bool)> set;
    QPushButton* button;
    const char *off, *on;
  } cases[] = {
      {[&](bool on) { w.row->set_connect_active(on); }, w.row->connect_btn(), "Verbinden",
       "Verbinden (aktiv)"},
      {[&](bool on) { w.row->set_note_active(on); }, w.row->tb_btn(), "+ Notiz", "+ Notiz (aktiv)"},
      {[&](bool on) { w.row->set_zone_active(on); }, w.row->zone_btn(), "⬜ Zone", "⬜ Zone (aktiv)"},
      {[&](bool on) { w.row->set_image_pending(on); }, w.row->img_btn(), "Bild", "Bild"},
  };
  for (const Case& c : cases) {
    c.set(true);
    EXPECT_EQ(c.button->text().toStdString(), c.on);
    EXPECT_TRUE(c.button->styleSheet().contains("background: #065f46"));
    c.set(false);
    EXPECT_EQ(c.button->text().toStdString(), c.off);
    EXPECT_TRUE(c.button->styleSheet().contains("background: #374151"));
  }
  // The caption names the theme a click would switch to, not the current one: dark shows "Hell",
  // light shows "Dunkel".
  w.row->set_theme_dark(false);
  EXPECT_EQ(w.row->theme_btn()->text().toStdString(), "🌙 Dunkel");
  w.row->set_theme_dark(true);
  EXPECT_EQ(w.row->theme_btn()->text().toStdString(), "☀ Hell");
  w.row->set_zoom_percent("83%");
  EXPECT_EQ(w.row->zoom_pct_label()->text().toStdString(), "83%");
}

// Clicks the buttons in row order and expects their operations in the same order. The window is
// never shown, which click() does not need.
TEST(ToolbarRow, EveryButtonRunsItsOperation) {
  ToolbarWindow w;
  std::vector<std::string> want;
  for (const auto& e : w.row->items()) {
    if (e.kind != K::btn) continue;
    static_cast<QPushButton*>(e.widget)->click();
    want.push_back(e.op);
  }
  EXPECT_EQ(w.ops, want);
  // Without a fixed count the comparison above would also pass with buttons missing from the row,
  // or with none at all.
  EXPECT_EQ(want.size(), 23u);
}

TEST(SearchBar, TextChangesAndCommands) {
  std::vector<std::string> ops, texts;
  SearchBar bar([&](const std::string& op) { ops.push_back(op); });
  bar.set_on_text_changed([&](const std::string& t) { texts.push_back(t); });
  bar.show();

  // Each typed character is a change of its own, so the callback gets "a" and then "ab".
  QTest::keyClicks(bar.entry(), "ab");
  EXPECT_EQ(texts, (std::vector<std::string>{"a", "ab"}));
  EXPECT_EQ(bar.search_text(), "ab");
  // Return in the field and the jump button run the same operation, hence "search_jump" twice in
  // the list below. Clearing adds no operation; it is reported as a text change only.
  QTest::keyClick(bar.entry(), Qt::Key_Return);
  bar.jump_btn()->click();
  bar.clear_btn()->click();
  EXPECT_EQ(bar.search_text(), "");
  EXPECT_EQ(texts.back(), "") << "clearing is a change like any other";
  bar.curve_btn()->click();
  bar.stats_btn()->click();
  EXPECT_EQ(ops, (std::vector<std::string>{"search_jump", "search_jump", "toggle_curved", "show_stats"}));

  // The click on the curve button above only reported "toggle_curved". The caption stays at off
  // until set_curved tells the bar the new state.
  EXPECT_EQ(bar.curve_btn()->text().toStdString(), "〜 Kurven: AUS");
  bar.set_curved(true);
  EXPECT_EQ(bar.curve_btn()->text().toStdString(), "〜 Kurven: EIN");
  EXPECT_TRUE(bar.curve_btn()->styleSheet().contains("#52b788"));
  bar.set_curved(false);
  EXPECT_TRUE(bar.curve_btn()->styleSheet().contains("#6b7280"));

  bar.set_search_info("<b>2/5 Treffer</b>");
  // Plain text format keeps the tags as visible characters instead of turning them into bold type.
  EXPECT_EQ(bar.search_info_label()->textFormat(), Qt::PlainText);
  EXPECT_EQ(bar.search_info(), "<b>2/5 Treffer</b>");
}

/*
 * Drives the cable, connection, zone, project and note dialogs and the colour row with scripted
 * clicks, typed text and key events, then compares answer() with the value wanted. Most tests are
 * tables: a case pairs an action with an expected answer, and the loop builds a new dialog per
 * case so that no edits carry over. Where colours are chosen, one scripted chooser is shared by
 * the whole test, so its reply has to be set before the action that opens it. An empty answer
 * means the dialog gave nothing back, either because it was cancelled or because it was not
 * finished. Tests that compare captions set the language before they build the dialog.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "common/texts.h"
#include "dialogs/cable_editor.h"
#include "dialogs/color_chooser.h"
#include "dialogs/connection_chooser.h"
#include "dialogs/editor_look.h"
#include "dialogs/note_editor.h"
#include "dialogs/project_editor.h"
#include "dialogs/zone_editor.h"

using namespace kolvera;

namespace {

// Replies to a colour request at once, without opening a window. An empty answer plays a cancelled
// chooser. Only the latest start colour and title are kept, so a test that opens the chooser twice
// has to check between the two clicks.
struct ScriptColors : ColorChooser {
  std::optional<std::string> answer;
  std::string initial, title;
  std::optional<std::string> choose(const std::string& i, const std::string& t) override {
    initial = i;
    title = t;
    return answer;
  }
};

// Escape and Return reach the dialog as a user's keys would.
void press(QWidget* w, int key) {
  // sendEvent delivers before it returns, so the checks can follow directly, and it leaves
  // ownership with the caller, which is why the event may live on the stack. No focus or active
  // window is needed. Only the press is sent, no release.
  QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(w, &down);
}

// Label, length, info and comment get the same non-empty values in each record, so a table row
// shows at once whether a dialog passed them through while it changed the type or the plugs.
Connection cable(std::string type, std::string a, std::string b) {
  Connection c;
  c.cable_type = std::move(type);
  c.stecker_a = std::move(a);
  c.stecker_b = std::move(b);
  c.kabel_bezeichnung = "OS2";
  c.meter = "12";
  c.info = "Keller";
  c.comment = "prüfen";
  return c;
}

}  // namespace

TEST(CableDialog, AnswersTable) {
  set_language("de");
  const Connection copper_with_plugs = cable("Kupfer", "LC", "SC");
  const Connection fibre = cable("LWL Singlemode", "LC", "MTP/MPO");
  const Connection foreign = cable("Funk", "LC", "");
  // conn null stands for a new cable. row_visible is the state wanted after the action has run,
  // and an empty want means cancelled, which differs from an answer whose fields are all blank.
  struct Case {
    const char* name;
    const Connection* conn;
    std::function<void(CableDialog&)> act;
    bool row_visible;
    std::optional<CableAnswer> want;
  } cases[] = {
      {"new cable, saved", nullptr, [](CableDialog& d) { d.save()->click(); }, false,
       CableAnswer{"Kupfer", "", "", "", "", "", ""}},
      {"new cable, cancelled", nullptr, [](CableDialog& d) { d.cancel()->click(); }, false, std::nullopt},
      {"stored plugs on copper are cleared", &copper_with_plugs, [](CableDialog& d) { d.save()->click(); },
       false, CableAnswer{"Kupfer", "", "", "OS2", "12", "Keller", "prüfen"}},
      {"fibre keeps its plugs", &fibre, [](CableDialog& d) { d.save()->click(); }, true,
       CableAnswer{"LWL Singlemode", "LC", "MTP/MPO", "OS2", "12", "Keller", "prüfen"}},
      {"fibre to fibre keeps plugs", &fibre,
       [](CableDialog& d) {
         // Both types are fibre, so the change leaves the connector row in place and LC and
         // MTP/MPO survive it.
         d.type_box()->setCurrentText("LWL Multimode");
         d.save()->click();
       },
       true, CableAnswer{"LWL Multimode", "LC", "MTP/MPO", "OS2", "12", "Keller", "prüfen"}},
      {"fibre to copper and back clears plugs", &fibre,
       [](CableDialog& d) {
         // The detour over copper loses the plugs for good: the row disappears, and when fibre
         // brings it back both plugs are empty instead of LC and MTP/MPO. The label, length and
         // texts are not touched by it.
         d.type_box()->setCurrentText("Kupfer");
         EXPECT_FALSE(d.connector_row_visible());
         d.type_box()->setCurrentText("LWL Multimode");
         d.save()->click();
       },
       true, CableAnswer{"LWL Multimode", "", "", "OS2", "12", "Keller", "prüfen"}},
      {"foreign type kept, plugs cleared", &foreign, [](CableDialog& d) { d.save()->click(); }, false,
       CableAnswer{"Funk", "", "", "OS2", "12", "Keller", "prüfen"}},
      {"texts trimmed, free length kept", nullptr,
       [](CableDialog& d) {
         // Outer blanks, tabs and newlines go, inner ones stay: " ca. 12 m " becomes "ca. 12 m",
         // and the info text keeps the line break between its two lines. The length is free text,
         // so it need not be a number.
         d.label_edit()->setText("  CAT7 ");
         d.meter_edit()->setText(" ca. 12 m ");
         d.comment_edit()->setText("\tdefekt ");
         d.info_edit()->setPlainText("\n\n Zeile 1\nZeile 2 \n\n");
         d.save()->click();
       },
       false, CableAnswer{"Kupfer", "", "", "CAT7", "ca. 12 m", "Zeile 1\nZeile 2", "defekt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CableDialog d(nullptr, "Verteiler Erdgeschoss Nord", "B", c.conn);
    // The title depends only on whether a stored cable was passed, not on what it contains.
    EXPECT_EQ(d.windowTitle().toStdString(), c.conn ? "Verbindung bearbeiten" : "Neue Verbindung");
    c.act(d);
    EXPECT_EQ(d.connector_row_visible(), c.row_visible);
    EXPECT_EQ(d.answer(), c.want);
  }
}

TEST(CableDialog, KeysAndCaptions) {
  // The dialog is built in English and the language switched back right after, so the English
  // captions below prove that the texts are fixed at construction.
  set_language("en");
  CableDialog d(nullptr, "Verteiler Erdgeschoss Nord", "B", nullptr);
  set_language("de");
  EXPECT_EQ(d.windowTitle().toStdString(), "New connection");
  std::vector<std::string> captions;
  // The captions have no accessors, so the text of each label in the dialog is gathered and
  // searched. The device name occurs twice, cut in the connector caption and in full after
  // "From:".
  for (QLabel* l : d.findChildren<QLabel*>()) captions.push_back(l->text().toStdString());
  auto has = [&](const std::string& s) {
    return std::find(captions.begin(), captions.end(), s) != captions.end();
  };
  EXPECT_TRUE(has("Verteiler Erdges:"));  // connector captions cut to 16 characters
  EXPECT_TRUE(has("From:   Verteiler Erdgeschoss Nord"));
  EXPECT_TRUE(has("Kabel-Bezeichnung:"));  // fixed in both languages
  EXPECT_TRUE(has("Cable type:"));

  // A plain QDialog closes on Escape and lets Return click a default button. Here both keys must
  // leave the dialog unanswered, so that a stray key neither drops nor saves what was typed.
  press(&d, Qt::Key_Escape);
  press(&d, Qt::Key_Return);
  EXPECT_EQ(d.result(), 0);
  EXPECT_FALSE(d.answer());
  // Qt turns autoDefault on for push buttons inside a dialog, and Return would then click one of
  // them. A button added to this dialog has to switch it off as well.
  for (QPushButton* b : d.findChildren<QPushButton*>()) EXPECT_FALSE(b->autoDefault());
}

TEST(ConnectionChooser, RowsAndAnswers) {
  set_language("de");
  Connection a = cable("Kupfer", "", "");
  Connection b = cable("Funk", "", "");
  // Without label and length the row text shrinks to the bare type, with no leftover gaps and no
  // lone "m". With them, "12" is shown as "12m".
  b.kabel_bezeichnung.clear();
  b.meter.clear();
  EXPECT_EQ(chooser_row_label(a), "Kupfer  OS2  12m");
  EXPECT_EQ(chooser_row_label(b), "Funk");

  struct Case {
    std::function<void(ConnectionChooser&)> act;
    ChooserAnswer want;
  } cases[] = {
      {[](ConnectionChooser& c) { c.new_button()->click(); }, {ChooserAnswer::Action::New, 0}},
      {[](ConnectionChooser& c) { c.edit_button()->click(); }, {ChooserAnswer::Action::Edit, 0}},
      {[](ConnectionChooser& c) {
         // The button ids in the group are positions in the list passed in, so id 1 is the second
         // cable and comes back as index 1 in the answer.
         c.rows()->button(1)->click();
         c.edit_button()->click();
       },
       {ChooserAnswer::Action::Edit, 1}},
      {[](ConnectionChooser& c) { c.cancel()->click(); }, {ChooserAnswer::Action::Cancel, 0}},
      {[](ConnectionChooser& c) { c.reject(); },
       {ChooserAnswer::Action::Cancel, 0}},  // closed by the title bar
  };
  for (const Case& k : cases) {
    ConnectionChooser c(nullptr, "Core", "Edge", {&a, &b});
    EXPECT_EQ(c.rows()->buttons().size(), 2);
    // QButtonGroup reports -1 when nothing is checked. No row is preselected, yet Edit without a
    // pick answers index 0, the first cable.
    EXPECT_EQ(c.rows()->checkedId(), -1);
    k.act(c);
    EXPECT_EQ(c.answer(), k.want);
  }
  ConnectionChooser c(nullptr, "Core", "Edge", {&a, &b});
  bool asks = false;
  // The question is found by comparing the text of each label. The number in it is the count of
  // cables passed in, here 2.
  for (QLabel* l : c.findChildren<QLabel*>())
    asks |= l->text() == "Es gibt bereits 2 Verbindung(en). Was möchten Sie tun?";
  EXPECT_TRUE(asks);
  // The height is exact while the width only has a lower bound, since the text may need more room
  // than 400.
  EXPECT_EQ(c.height(), 280);
  EXPECT_GE(c.width(), 400);
  std::vector<const Connection*> many(12, &a);  // more rows scroll; the window keeps its size
  // Twelve rows must give the same window size as two, so the comparison is made with the chooser
  // built above and not with fixed numbers.
  ConnectionChooser big(nullptr, "Core", "Edge", many);
  EXPECT_EQ(big.size(), c.size());
}

TEST(ZoneDialog, AnswersTable) {
  set_language("de");
  Zone z;
  z.label = "Serverraum";
  z.color = "#52b788";
  z.bg_color = "#f4a261";
  Zone plain;  // no background
  ScriptColors colors;
  // chooser is the reply of the colour chooser, where {} and nullopt both mean cancelled. The
  // answer has two levels of empty: no want at all is a cancelled dialog, while an empty third
  // field is a saved zone without background.
  struct Case {
    const char* name;
    const Zone* zone;
    std::optional<std::string> chooser;
    std::function<void(ZoneDialog&)> act;
    std::optional<ZoneDialog::Answer> want;
  } cases[] = {
      {"unchanged",
       &z,
       {},
       [](ZoneDialog& d) { d.save()->click(); },
       ZoneDialog::Answer{"Serverraum", "#52b788", "#f4a261"}},
      {"blank label",
       &z,
       {},
       [](ZoneDialog& d) {
         // Trimming leaves nothing of this label, and a zone is not saved nameless: the answer
         // falls back to "Zone".
         d.label_edit()->setText("   ");
         d.save()->click();
       },
       ZoneDialog::Answer{"Zone", "#52b788", "#f4a261"}},
      {"inner blanks kept",
       &z,
       {},
       [](ZoneDialog& d) {
         d.label_edit()->setText("  Büro 1  ");
         d.save()->click();
       },
       ZoneDialog::Answer{"Büro 1", "#52b788", "#f4a261"}},
      {"no background",
       &z,
       {},
       [](ZoneDialog& d) {
         // The patch still shows #1f2937 when there is no background, so the patch cannot tell
         // "none" from a real colour. Only the empty field in the answer does.
         d.background_row()->none_button()->click();
         EXPECT_EQ(d.background_row()->patch_color(), "#1f2937");
         d.save()->click();
       },
       ZoneDialog::Answer{"Serverraum", "#52b788", std::nullopt}},
      {"eighth preset is a colour",
       &z,
       {},
       [](ZoneDialog& d) {
         // Swatches count from 0, so 7 is the eighth. It has the colour that the patch shows for
         // "none", but picking it must be saved as a real colour.
         d.background_row()->swatch(7)->click();
         d.border_row()->swatch(3)->click();
         d.save()->click();
       },
       ZoneDialog::Answer{"Serverraum", "#e63946", "#1f2937"}},
      {"chooser cancelled", &z, std::nullopt,
       [](ZoneDialog& d) {
         // A cancelled chooser leaves the row as it was, so the border is still #52b788 when the
         // zone is saved.
         d.border_row()->custom_button()->click();
         d.save()->click();
       },
       ZoneDialog::Answer{"Serverraum", "#52b788", "#f4a261"}},
      {"chooser colour", &plain, "#abcdef",
       [](ZoneDialog& d) {
         d.background_row()->custom_button()->click();
         d.save()->click();
       },
       ZoneDialog::Answer{"Zone", "#4fa3f7", "#abcdef"}},
      {"changed then cancelled",
       &z,
       {},
       [](ZoneDialog& d) {
         // Changes made before Cancel are dropped as a whole. The answer is empty instead of
         // holding the old values.
         d.border_row()->swatch(0)->click();
         d.label_edit()->setText("x");
         d.cancel()->click();
       },
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before the action runs, because a custom button asks the chooser during its click.
    colors.answer = c.chooser;
    ZoneDialog d(nullptr, c.zone, colors);
    EXPECT_EQ(d.windowTitle().toStdString(), "Zone bearbeiten");
    c.act(d);
    EXPECT_EQ(d.answer(), c.want);
  }
  // The background chooser starts at white without a background, with the border title for the border.
  colors.answer.reset();
  ZoneDialog d(nullptr, &plain, colors);
  // Each custom click overwrites the recorded start colour and title, so the background is checked
  // before the border button is clicked.
  d.background_row()->custom_button()->click();
  EXPECT_EQ(colors.initial, "#ffffff");
  EXPECT_EQ(colors.title, "Hintergrundfarbe wählen");
  d.border_row()->custom_button()->click();
  EXPECT_EQ(colors.initial, "#4fa3f7");
  EXPECT_EQ(colors.title, "Rahmenfarbe wählen");

  ZoneDialog fresh(nullptr, nullptr, colors);
  EXPECT_EQ(fresh.windowTitle().toStdString(), "Neue Zone");
  // Escape goes to the dialog itself, Return to the line edit where a user would press it. Qt
  // passes a key the edit leaves unaccepted on to its parent, so the dialog is covered too.
  press(&fresh, Qt::Key_Escape);
  press(fresh.label_edit(), Qt::Key_Return);
  EXPECT_FALSE(fresh.answer());
  EXPECT_EQ(fresh.result(), 0);
}

TEST(ProjectDialog, AnswersTable) {
  set_language("de");
  Project p;
  p.firma = "Alt";
  // The wanted result is written as a change to p and then compared as a whole record. A field
  // that a case does not mention is thereby checked to be unchanged.
  struct Case {
    const char* name;
    std::function<void(ProjectDialog&)> act;
    std::function<void(Project&)> want;  // applied to p; none: cancelled
  } cases[] = {
      {"unchanged", [](ProjectDialog& d) { d.save()->click(); }, [](Project&) {}},
      {"trimmed, revision emptied",
       [](ProjectDialog& d) {
         d.field("firma")->setText("  Muster GmbH ");
         // An emptied revision is kept empty. It must not fall back to the "A" that a project
         // starts with.
         d.field("revision")->setText("");
         // The blank lines around the text go, including the one that holds only a space. The
         // empty line between the two paragraphs stays.
         d.info_edit()->setPlainText("\n\nZeile 1\n\nZeile 2\n \n");
         d.save()->click();
       },
       [](Project& x) {
         x.firma = "Muster GmbH";
         x.revision = "";
         x.info = "Zeile 1\n\nZeile 2";
       }},
      {"cancelled",
       [](ProjectDialog& d) {
         d.field("kunde")->setText("x");
         d.cancel()->click();
       },
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjectDialog d(nullptr, p);
    EXPECT_EQ(d.field("revision")->text(), "A");
    c.act(d);
    // The cancelled case has no function to apply, and calling an empty std::function would throw,
    // so it ends here.
    if (!c.want) {
      EXPECT_FALSE(d.answer());
      continue;
    }
    Project want = p;
    c.want(want);
    // ASSERT and not EXPECT, because the next line dereferences the optional.
    ASSERT_TRUE(d.answer());
    EXPECT_EQ(*d.answer(), want);
  }
  ProjectDialog d(nullptr, p);
  EXPECT_EQ(d.size(), QSize(440, 420));
  press(&d, Qt::Key_Escape);
  press(d.field("firma"), Qt::Key_Return);
  EXPECT_FALSE(d.answer());
  EXPECT_EQ(d.result(), 0);
}

TEST(NoteDialog, AnswersTable) {
  set_language("de");
  TextBox t;
  // Blanks and newlines at both ends, plus an empty line inside: the unchanged case must trim the
  // first and keep the second.
  t.text = "  Notiz A\n\nZeile  \n";
  t.color = "#f4a261";
  t.bg_color = "";  // stored empty: no background
  ScriptColors colors;
  struct Case {
    const char* name;
    std::function<void(NoteDialog&)> act;
    std::optional<NoteAnswer> want;
  } cases[] = {
      {"unchanged, trimmed", [](NoteDialog& d) { d.ok_button()->click(); },
       NoteAnswer{"Notiz A\n\nZeile", "#f4a261", std::nullopt}},
      {"emptied",
       [](NoteDialog& d) {
         // Text made only of whitespace is trimmed to nothing and replaced by "Notiz", so a note
         // is not saved empty.
         d.text_edit()->setPlainText(" \n\t\n");
         d.ok_button()->click();
       },
       NoteAnswer{"Notiz", "#f4a261", std::nullopt}},
      {"colours",
       [](NoteDialog& d) {
         d.color_row()->swatch(1)->click();
         d.background_row()->swatch(7)->click();
         d.ok_button()->click();
       },
       NoteAnswer{"Notiz A\n\nZeile", "#52b788", "#1f2937"}},
      {"changed then cancelled",
       [](NoteDialog& d) {
         d.color_row()->swatch(0)->click();
         d.text_edit()->setPlainText("x");
         d.cancel()->click();
       },
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NoteDialog d(nullptr, t, colors);
    c.act(d);
    EXPECT_EQ(d.answer(), c.want);
  }
  set_language("en");
  // Built in English, used in German. Only the background chooser's title comes out in English, so
  // that text was taken at construction. The window title stays German although the dialog was
  // built in English.
  NoteDialog d(nullptr, t, colors);
  set_language("de");
  EXPECT_EQ(d.windowTitle().toStdString(), "Textbox bearbeiten");
  // With no background stored the chooser starts at white. The text colour starts at the note's
  // own #f4a261.
  d.background_row()->custom_button()->click();
  EXPECT_EQ(colors.initial, "#ffffff");
  EXPECT_EQ(colors.title, "Choose background colour");
  d.color_row()->custom_button()->click();
  EXPECT_EQ(colors.initial, "#f4a261");
  EXPECT_EQ(colors.title, "Farbe wählen");
  press(&d, Qt::Key_Escape);
  EXPECT_FALSE(d.answer());
  EXPECT_EQ(d.result(), 0);
}

TEST(ColorRow, UnreadableStoredColourIsKeptAndNotPainted) {
  ScriptColors colors;
  // One preset only, so swatch(0) is its single valid swatch. The stored text is no colour: the
  // patch reports an empty string, while value() still returns the text, so saving without a pick
  // does not lose it.
  ColorRow row({{"#ffffff"}, false, "t", &colors}, std::string("not-a-colour"));
  EXPECT_EQ(row.patch_color(), "");
  EXPECT_EQ(row.value(), "not-a-colour");
  row.swatch(0)->click();
  EXPECT_EQ(row.patch_color(), "#ffffff");
}

// Every menu entry, key binding and toolbar button of the main window must reach a command: one that is
// missing does nothing at all, which no other test of its part would notice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "app/app.h"
#include "app/menu_table.h"
#include "app/toolbar.h"

using namespace kolvera;

TEST(ChromeCommands, EveryEntryOfMenuKeysAndToolbarIsRegistered) {
  App app;
  std::vector<std::string> missing;
  auto check = [&](std::string_view where, std::string_view op) {
    if (op.empty() || op == "recent") return;
    if (!app.commands().has(op)) missing.push_back(std::string(where) + ": " + std::string(op));
  };
  for (const MenuEntry& e : menu_entries()) check("menu", e.op);
  for (const KeyBinding& k : key_bindings()) check("key " + std::string(k.sequence), k.op);
  for (const ToolbarItemSpec& t : toolbar_items())
    if (t.kind == ToolbarKind::btn) check("toolbar", t.op);
  // The side panel's and the search row's buttons.
  for (std::string_view op :
       {"edit_selected", "delete_selected", "edit_project", "show_stats", "toggle_curved", "search_jump"})
    check("panel", op);
  std::string list;
  for (const std::string& m : missing) list += "\n  " + m;
  EXPECT_TRUE(missing.empty()) << "commands without a handler:" << list;
}

TEST(ChromeCommands, EditOnASelectedCableOpensTheCableEditor) {
  App app;
  app.show();
  const std::int64_t a = app.doc().add_node(Num(0), Num(0), "A").id;
  const std::int64_t b = app.doc().add_node(Num(300), Num(0), "B").id;
  app.state().selected_conn = app.doc().add_connection(a, b).id;
  bool opened = false;
  QTimer::singleShot(200, [&] {
    if (QWidget* w = QApplication::activeModalWidget()) {
      opened = true;
      w->close();
    }
  });
  app.run("edit_selected");
  EXPECT_TRUE(opened);
}

#pragma once
// The menu bar and the window key bindings as data: every entry names the operation it runs.
#include <span>
#include <string_view>

namespace kolvera {

enum class MenuId { File, Edit, Help };

struct MenuEntry {
  MenuId menu;
  std::string_view key;          // UI text key of the label; "" for a separator
  std::string_view accelerator;  // the accelerator text shown beside the label, "" for none
  std::string_view op;           // the operation it runs; "recent" marks the recent-files cascade
};

struct KeyBinding {
  std::string_view sequence;  // QKeySequence text
  std::string_view op;
};

std::span<const MenuEntry> menu_entries();
std::span<const KeyBinding> key_bindings();

}  // namespace kolvera

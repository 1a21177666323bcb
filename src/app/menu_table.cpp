/*
 * Holds the menu entries and the key bindings as two constant tables and hands them out as spans,
 * which stay valid for the whole run. The accelerator in a menu entry is display text, while the
 * key itself is bound by a row in the second table, so a new shortcut needs both, with the same
 * operation.
 */
#include "app/menu_table.h"

namespace kolvera {

namespace {

// A row with an empty key is a separator. Each operation has to match a name in the command table,
// because CommandTable::run silently ignores an unknown one; the exception is "recent", which
// marks the recent-files cascade.
constexpr MenuEntry kEntries[] = {
    {MenuId::File, "m_new", "Ctrl+N", "new"},
    {MenuId::File, "m_open", "Ctrl+O", "open"},
    {MenuId::File, "m_save", "Ctrl+S", "save"},
    {MenuId::File, "m_save_as", "", "save_as"},
    {MenuId::File, "", "", ""},
    {MenuId::File, "m_pdf", "", "export_pdf"},
    {MenuId::File, "m_png", "", "export_png"},
    {MenuId::File, "m_excel", "", "export_xlsx"},
    {MenuId::File, "", "", ""},
    {MenuId::File, "m_recent", "", "recent"},
    {MenuId::File, "", "", ""},
    {MenuId::File, "m_quit", "", "quit"},

    {MenuId::Edit, "m_undo", "Ctrl+Z", "undo"},
    {MenuId::Edit, "m_redo", "Ctrl+Y", "redo"},
    {MenuId::Edit, "", "", ""},
    {MenuId::Edit, "m_copy", "Ctrl+C", "copy_selected"},
    {MenuId::Edit, "m_paste", "Ctrl+V", "paste"},
    {MenuId::Edit, "", "", ""},
    {MenuId::Edit, "m_project", "", "edit_project"},
    {MenuId::Edit, "", "", ""},
    {MenuId::Edit, "m_kategorien", "", "manage_kategorien"},
    {MenuId::Edit, "m_vorlagen", "", "manage_vorlagen"},
    {MenuId::Edit, "", "", ""},
    {MenuId::Edit, "m_duplicate", "Ctrl+D", "duplicate_selected"},
    {MenuId::Edit, "m_delete", "Del", "delete_selected"},
    {MenuId::Edit, "", "", ""},
    {MenuId::Edit, "m_lock", "", "lock_selected"},
    {MenuId::Edit, "m_unlock", "", "unlock_selected"},
    {MenuId::Edit, "m_unlock_all", "", "unlock_all"},
    {MenuId::Edit, "", "", ""},
    {MenuId::Edit, "m_autosave", "", "show_autosave_settings"},
    {MenuId::Edit, "", "", ""},
    {MenuId::Edit, "m_changelog", "", "show_changelog"},
    {MenuId::Edit, "", "", ""},
    {MenuId::Edit, "m_kabelplan", "", "show_kabelplan"},

    {MenuId::Help, "m_manual", "", "show_manual"},
    {MenuId::Help, "m_language", "", "toggle_language"},
    {MenuId::Help, "", "", ""},
    {MenuId::Help, "m_update", "", "check_update_manual"},
    {MenuId::Help, "", "", ""},
    {MenuId::Help, "m_about", "", "show_about"},
};

// Nine of these repeat accelerators from the menu entries; Ctrl+A and Esc have no menu entry.
// Changing a key in one table only would leave the menu showing a shortcut that does not match.
constexpr KeyBinding kBindings[] = {
    {"Ctrl+N", "new"},           {"Ctrl+O", "open"},
    {"Ctrl+S", "save"},          {"Ctrl+D", "duplicate_selected"},
    {"Ctrl+Z", "undo"},          {"Ctrl+Y", "redo"},
    {"Ctrl+C", "copy_selected"}, {"Ctrl+V", "paste"},
    {"Ctrl+A", "select_all"},    {"Del", "delete_selected"},
    {"Esc", "cancel_connect"},
};

}  // namespace

std::span<const MenuEntry> menu_entries() {
  return kEntries;
}
std::span<const KeyBinding> key_bindings() {
  return kBindings;
}

}  // namespace kolvera

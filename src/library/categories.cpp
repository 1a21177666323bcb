/*
 * Works on a category list that the caller owns and passes in; nothing is stored here. The
 * displayed rows leave out empty entries, so a row number is not a list index: kategorie_of_row
 * turns it back into a name by the same skipping, and remove_kategorie then deletes by that name.
 */
#include "library/categories.h"

#include <algorithm>

#include "common/text.h"
#include "model/records.h"

namespace kolvera {

bool is_standard_kategorie(std::string_view name) {
  return std::find(std::begin(Node::BUILTIN_KATEGORIEN), std::end(Node::BUILTIN_KATEGORIEN), name) !=
         std::end(Node::BUILTIN_KATEGORIEN);
}

std::vector<std::string> kategorie_rows(const std::vector<std::string>& list) {
  std::vector<std::string> rows;
  for (const std::string& k : list)
    if (!k.empty()) rows.push_back((is_standard_kategorie(k) ? "🔒 " : "   ") + k);
  return rows;
}

KategorieAdd add_kategorie(std::vector<std::string>& list, std::string_view typed) {
  const std::string name = trim(typed);
  if (name.empty()) return {};
  if (std::find(list.begin(), list.end(), name) != list.end())
    return {false, "Kategorie '" + name + "' existiert bereits."};
  list.push_back(name);
  return {true, "Kategorie '" + name + "' hinzugefügt."};
}

std::string kategorie_deleted_text(const std::string& name) {
  return "Kategorie '" + name + "' gelöscht.";
}
std::string kategorie_standard_warning(const std::string& name) {
  return "'" + name + "' ist eine Standard-Kategorie und kann nicht gelöscht werden.";
}
std::string kategorie_delete_question(const std::string& name) {
  return "Kategorie '" + name + "' wirklich löschen?";
}

std::optional<std::string> kategorie_of_row(const std::vector<std::string>& list, std::size_t row) {
  std::size_t i = 0;
  for (const std::string& k : list) {
    if (k.empty()) continue;
    // i counts only non-empty entries: for {"", "Switch", "Lager"}, row 1 is "Lager", although its
    // list index is 2.
    if (i++ == row) return k;
  }
  return std::nullopt;
}

bool remove_kategorie(std::vector<std::string>& list, const std::string& name) {
  if (is_standard_kategorie(name)) return false;
  auto it = std::find(list.begin(), list.end(), name);
  if (it == list.end()) return false;
  // Only the first match is erased. add_kategorie admits no duplicates, but a list filled
  // elsewhere may hold some.
  list.erase(it);
  return true;
}

}  // namespace kolvera

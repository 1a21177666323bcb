#pragma once
// The category list operations of the category manager: the shared list (Node::KATEGORIEN in the program)
// is only appended to or removed from; the built-in categories never leave it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kolvera {

bool is_standard_kategorie(std::string_view name);

// One row per non-empty entry, in list order: "🔒 " before a built-in name, three blanks before an extra one.
std::vector<std::string> kategorie_rows(const std::vector<std::string>& list);

struct KategorieAdd {
  bool added = false;
  std::string status;  // the status-line text; empty when nothing is said
};
// Trims `typed`; an empty name does nothing, a listed one (exact comparison) is reported, else appended.
KategorieAdd add_kategorie(std::vector<std::string>& list, std::string_view typed);

// The status text after `name` was deleted, the warning for a built-in one, the delete question.
std::string kategorie_deleted_text(const std::string& name);
std::string kategorie_standard_warning(const std::string& name);
std::string kategorie_delete_question(const std::string& name);
// Removes the entry the row at `row` stands for; false for a built-in category or a row out of range.
std::optional<std::string> kategorie_of_row(const std::vector<std::string>& list, std::size_t row);
bool remove_kategorie(std::vector<std::string>& list, const std::string& name);

}  // namespace kolvera

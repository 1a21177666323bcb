/*
 * Checks the German and English manual against the key table, so that a documented shortcut can't
 * drift from its binding. A key row supplies two parallel lists, the keys in its text and the
 * operations beside them, which are split the same way and then compared pair by pair.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/menu_table.h"
#include "help/manual_text.h"

namespace kolvera {
namespace {

// Text without the separator comes back as one element, even when empty, so the result is never
// empty; sep itself must not be empty or the position would never advance.
std::vector<std::string> split(std::string_view s, std::string_view sep) {
  std::vector<std::string> out;
  for (std::size_t at = 0;;) {
    const std::size_t next = s.find(sep, at);
    out.emplace_back(s.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at));
    if (next == std::string_view::npos) return out;
    at = next + sep.size();
  }
}

bool bound(const std::string& sequence, const std::string& op) {
  for (const KeyBinding& k : key_bindings()) {
    if (k.sequence == sequence && k.op == op) return true;
  }
  return false;
}

// A key row that names keyboard keys must name keys the window really binds, to the command it describes.
TEST(ManualKeys, EveryShortcutRowMatchesTheKeyBindings) {
  for (const char* lang : {"de", "en"}) {
    for (const ManualSection& s : manual_sections(lang)) {
      for (const ManualLine& l : s.lines) {
        if (l.kind != ManualLine::Kind::key) continue;
        SCOPED_TRACE(std::string(lang) + ": " + std::string(l.text));
        const std::string key(l.text);
        const bool names_keys = key.starts_with("Ctrl+") || key.starts_with("Del") ||
                                key.starts_with("Entf") || key.starts_with("Esc") ||
                                key.find("Backspace") != std::string::npos;
        if (!names_keys) {
          // Operations on a row outside the recognised key names fail here.
          EXPECT_TRUE(l.ops.empty());
          continue;
        }
        const std::vector<std::string> keys = split(key, " / ");
        const std::vector<std::string> ops = split(l.ops, " / ");
        // Stops before ops[i] could be read past its end.
        ASSERT_EQ(keys.size(), ops.size());
        for (std::size_t i = 0; i < keys.size(); ++i) {
          const std::string sequence = keys[i] == "Entf" ? "Del" : keys[i];
          EXPECT_TRUE(bound(sequence, ops[i])) << sequence << " is not bound to " << ops[i];
        }
      }
    }
  }
}

}  // namespace
}  // namespace kolvera

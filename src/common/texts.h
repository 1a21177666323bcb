#pragma once
// The user interface texts in German and English, and the lookup `T` that every label, title, button,
// menu entry and message goes through.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/numbers.h"

namespace kolvera {

// One key with its German and English text. Texts are UTF-8 and never empty.
struct TextRow {
  std::string_view key;
  std::string_view de;
  std::string_view en;
};

// Every key of both tables, in table order (defined in texts_table.cpp).
std::span<const TextRow> text_rows();

// One language table: a read-only view on one column of the rows.
class TextTable {
 public:
  enum class Column { de, en };
  constexpr explicit TextTable(Column column) : column_(column) {}
  // The text of `key`, or nothing when the table has no such key.
  std::optional<std::string_view> find(std::string_view key) const;
  std::size_t size() const { return text_rows().size(); }

 private:
  Column column_;
};

inline constexpr TextTable LANG_DE{TextTable::Column::de};
inline constexpr TextTable LANG_EN{TextTable::Column::en};

std::optional<std::string_view> text_de(std::string_view key);
std::optional<std::string_view> text_en(std::string_view key);
std::vector<std::string_view> all_text_keys();

// The language of every later lookup: "de" from the start. Only exactly "en" selects English; any other
// value is kept as given and looks up German.
void set_language(std::string_view lang);
std::string language();

// One argument of a text: a text is shown as it is, a whole number in decimal, a real number in its
// shortest round-trip form ("2.5", "40.0"). A "{:.0f}" placeholder shows a number rounded to a whole
// number, halves to the even neighbour; a text given for it is shown as it is.
class TextArg {
 public:
  TextArg(std::string_view s) : kind_(Kind::text), text_(s) {}
  TextArg(const std::string& s) : kind_(Kind::text), text_(s) {}
  TextArg(const char* s) : kind_(Kind::text), text_(s) {}
  template <std::integral I>
    requires(!std::same_as<I, bool> && !std::same_as<I, char>)
  TextArg(I v) : kind_(Kind::integer), int_(static_cast<std::int64_t>(v)) {}
  TextArg(double v) : kind_(Kind::real), real_(v) {}
  TextArg(float v) : kind_(Kind::real), real_(v) {}
  TextArg(const Num& n)
      : kind_(n.is_int ? Kind::integer : Kind::real), int_(n.is_int ? n.i : 0), real_(n.is_int ? 0.0 : n.d) {}
  TextArg(bool) = delete;

  // The argument as it fills a "{}" placeholder, and as it fills a "{:.0f}" placeholder.
  std::string plain() const;
  std::string fixed0() const;

 private:
  enum class Kind { text, integer, real };
  Kind kind_;
  std::string text_;
  std::int64_t int_ = 0;
  double real_ = 0.0;
};

// Fills the "{}" and "{:.0f}" placeholders of `pattern` from left to right; arguments beyond the
// placeholders are ignored, placeholders beyond the arguments are left out. For callers that fetch a
// text with T(key) and fill it later.
std::string format_text(std::string_view pattern, const std::vector<TextArg>& args);

// The text of `key` in the current language; German when the English table lacks it; the key itself when
// neither table has it. Without arguments the text comes back unchanged, braces included.
std::string T(std::string_view key);

template <class... Args>
  requires(sizeof...(Args) > 0)
std::string T(std::string_view key, const Args&... args) {
  return format_text(T(key), std::vector<TextArg>{TextArg(args)...});
}

}  // namespace kolvera

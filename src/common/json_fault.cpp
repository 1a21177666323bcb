/*
 * Walks a text once with a state machine and stops at the first break of JSON's grammar or of the
 * limits on depth and number size. run() keeps what may come next and a stack of open brackets in
 * place of recursion, and hands strings, numbers and literals to helpers that share its cursor,
 * i_. A helper either moves the cursor past its token and returns none, or returns a fault that
 * run() passes straight out. Offsets turn into line and column only once a fault is built.
 */
#include "common/json_fault.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "common/text.h"

namespace kolvera {

namespace {

bool is_ws(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_hex(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Line and column of a byte offset: LF, CR LF and a lone CR end a line.
JsonFault at(std::string_view text, std::size_t offset, std::string what) {
  JsonFault f;
  f.what = std::move(what);
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
      ++f.line;
      line_start = i + 1;
    }
  }
  f.column = 1 + cp_length(text.substr(line_start, offset - line_start));
  return f;
}

// Good for one run: the cursor only moves forward and is not reset. The text is viewed, not
// copied, so it must outlive the scanner.
class Scanner {
 public:
  Scanner(std::string_view text, std::size_t max_depth) : s_(text), max_depth_(max_depth) {}

  std::optional<JsonFault> run() {
    // The OrEnd states for keys and values hold only right after an opening bracket. That lets {}
    // and [] through but not "[1,]": the comma asks for Value, so "]" reaches scalar() and is
    // refused.
    enum class Want { Value, ValueOrEnd, Key, KeyOrEnd, Colon, CommaOrEnd, Nothing };
    Want want = Want::Value;
    std::vector<char> open;  // '{' or '[' per level, at most max_depth_
    while (true) {
      while (i_ < s_.size() && is_ws(s_[i_])) ++i_;
      if (i_ >= s_.size()) {
        if (want == Want::Nothing) return std::nullopt;
        if (want == Want::Value && open.empty()) return fault("Der Text ist leer.");
        return fault("Der Text endet mitten im JSON-Dokument.");
      }
      const char c = s_[i_];
      switch (want) {
        case Want::Nothing:
          return fault("Nach dem Ende des JSON-Dokuments folgt weiterer Text.");
        case Want::Colon:
          if (c != ':') return fault("Hier wird „:“ erwartet.");
          ++i_;
          want = Want::Value;
          continue;
        case Want::KeyOrEnd:
        case Want::Key:
          if (c == '}' && want == Want::KeyOrEnd) break;
          if (c != '"') return fault("Hier wird ein Name in Anführungszeichen erwartet.");
          if (auto f = string()) return f;
          want = Want::Colon;
          continue;
        case Want::CommaOrEnd:
          if (c == ',') {
            ++i_;
            // CommaOrEnd is entered only with a level open, so back() has an element.
            want = open.back() == '{' ? Want::Key : Want::Value;
            continue;
          }
          if (c != (open.back() == '{' ? '}' : ']')) {
            return fault(open.back() == '{' ? "Hier wird „,“ oder „}“ erwartet."
                                            : "Hier wird „,“ oder „]“ erwartet.");
          }
          break;
        case Want::ValueOrEnd:
          if (c == ']') break;
          [[fallthrough]];
        case Want::Value:
          if (c == '{' || c == '[') {
            // Tested before the push: with a limit of 2, "[[" passes and a third bracket is the
            // fault.
            if (open.size() >= max_depth_) {
              return fault("Das Dokument ist zu tief verschachtelt (mehr als " + std::to_string(max_depth_) +
                           " Ebenen).");
            }
            open.push_back(c);
            ++i_;
            want = c == '{' ? Want::KeyOrEnd : Want::ValueOrEnd;
            continue;
          }
          if (auto f = scalar()) return f;
          want = open.empty() ? Want::Nothing : Want::CommaOrEnd;
          continue;
      }
      // A closing bracket that matches the innermost open level.
      open.pop_back();
      ++i_;
      want = open.empty() ? Want::Nothing : Want::CommaOrEnd;
    }
  }

 private:
  std::optional<JsonFault> fault(std::string what) const { return at(s_, i_, std::move(what)); }
  std::optional<JsonFault> fault_at(std::size_t pos, std::string what) const {
    return at(s_, pos, std::move(what));
  }

  std::optional<JsonFault> scalar() {
    const char c = s_[i_];
    if (c == '"') return string();
    if (c == '-' || is_digit(c)) return number();
    for (std::string_view lit : {"true", "false", "null"}) {
      // Compares the prefix only. In "[truex]" the literal passes and run() then stops at x, where
      // it wants a comma or bracket.
      if (s_.substr(i_, lit.size()) == lit) {
        i_ += lit.size();
        return std::nullopt;
      }
    }
    if (static_cast<unsigned char>(c) >= 0x80)
      return fault("Ungültiges Zeichen (kein UTF-8) außerhalb eines Textes.");
    return fault(std::string("Unerwartetes Zeichen „") + c + "“.");
  }

  std::optional<JsonFault> number() {
    const std::size_t start = i_;
    bool real = false;
    if (s_[i_] == '-') ++i_;
    if (i_ >= s_.size() || !is_digit(s_[i_])) return fault_at(start, "Ungültige Zahl.");
    if (s_[i_] == '0') {
      ++i_;
      if (i_ < s_.size() && is_digit(s_[i_]))
        return fault_at(start, "Ungültige Zahl: Sie beginnt mit einer Null.");
    } else {
      while (i_ < s_.size() && is_digit(s_[i_])) ++i_;
    }
    if (i_ < s_.size() && s_[i_] == '.') {
      real = true;
      ++i_;
      if (i_ >= s_.size() || !is_digit(s_[i_]))
        return fault_at(start, "Ungültige Zahl: Nach dem Punkt fehlen Ziffern.");
      while (i_ < s_.size() && is_digit(s_[i_])) ++i_;
    }
    if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
      real = true;
      ++i_;
      if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
      if (i_ >= s_.size() || !is_digit(s_[i_]))
        return fault_at(start, "Ungültige Zahl: Im Exponenten fehlen Ziffern.");
      while (i_ < s_.size() && is_digit(s_[i_])) ++i_;
    }
    const std::string_view tok = s_.substr(start, i_ - start);
    const char* first = tok.data();
    const char* last = tok.data() + tok.size();
    bool in_range = true;
    if (!real) {
      // Whole numbers may fill either signed or unsigned 64 bits: 18446744073709551615 passes on
      // the second try, 18446744073709551616 and -9223372036854775809 fail both.
      std::int64_t v = 0;
      std::uint64_t u = 0;
      in_range = std::from_chars(first, last, v).ec == std::errc() ||
                 (tok[0] != '-' && std::from_chars(first, last, u).ec == std::errc());
    } else {
      // A value too small for a double reads as zero; only one too large is refused.
      double d = 0;
      auto r = std::from_chars(first, last, d);
      if (r.ec == std::errc::result_out_of_range) {
        // from_chars reports overflow and underflow alike, so strtod tells them apart: 1e400 gives
        // HUGE_VAL and is refused, 1e-400 gives about zero and passes. The copy supplies the
        // terminating null that the view lacks.
        std::string copy(tok);
        errno = 0;
        const double v = std::strtod(copy.c_str(), nullptr);
        in_range = !(v == HUGE_VAL || v == -HUGE_VAL);
      }
    }
    if (!in_range) return fault_at(start, "Die Zahl ist zu groß.");
    return std::nullopt;
  }

  std::optional<JsonFault> string() {
    ++i_;  // the opening quote
    while (true) {
      if (i_ >= s_.size()) return fault("Ein Text endet ohne schließendes Anführungszeichen.");
      const auto c = static_cast<unsigned char>(s_[i_]);
      if (c == '"') {
        ++i_;
        return std::nullopt;
      }
      if (c < 0x20) return fault("Ein Text enthält ein Steuerzeichen ohne Escape-Folge.");
      if (c >= 0x80) {
        std::size_t j = i_;
        // next_cp returns U+FFFD for a malformed byte and also for a real U+FFFD in the text. The
        // real one is three bytes long, the malformed one moves j by one, so the length decides.
        if (next_cp(s_, j) == 0xFFFD && j - i_ != 3) return fault("Ein Text ist kein gültiges UTF-8.");
        i_ = j;
        continue;
      }
      if (c != '\\') {
        ++i_;
        continue;
      }
      // Kept because i_ has moved past the escape by the time a surrogate fault is reported.
      const std::size_t esc = i_;
      if (i_ + 1 >= s_.size()) return fault("Ein Text endet ohne schließendes Anführungszeichen.");
      const char e = s_[i_ + 1];
      if (e != 'u') {
        if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
          return fault("Ungültige Escape-Folge in einem Text.");
        }
        i_ += 2;
        continue;
      }
      auto unit = [&](std::size_t p) -> long {
        if (p + 6 > s_.size() || s_[p] != '\\' || s_[p + 1] != 'u') return -1;
        for (std::size_t k = 2; k < 6; ++k)
          if (!is_hex(s_[p + k])) return -1;
        return std::strtol(std::string(s_.substr(p + 2, 4)).c_str(), nullptr, 16);
      };
      const long u = unit(i_);
      if (u < 0) return fault("Ungültige Escape-Folge in einem Text.");
      i_ += 6;
      if (u >= 0xDC00 && u <= 0xDFFF)
        return fault_at(esc, "Ein Text enthält eine einzelne UTF-16-Ersatzhälfte.");
      if (u >= 0xD800 && u <= 0xDBFF) {
        const long low = unit(i_);
        if (low < 0xDC00 || low > 0xDFFF)
          return fault_at(esc, "Ein Text enthält eine einzelne UTF-16-Ersatzhälfte.");
        i_ += 6;
      }
    }
  }

  std::string_view s_;
  std::size_t max_depth_;
  std::size_t i_ = 0;
};

}  // namespace

std::optional<JsonFault> find_json_fault(std::string_view text, std::size_t max_depth) {
  return Scanner(text, max_depth).run();
}

}  // namespace kolvera

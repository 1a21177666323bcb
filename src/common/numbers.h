#pragma once
// Number rules that stored files and printed texts depend on.
#include <cstdint>
#include <string>

namespace kolvera {

// Nearest whole value, halves to the even neighbour (12.5 -> 12, 13.5 -> 14).
double round_half_even(double v);
// Conversion to integer truncates towards zero; saturates instead of overflowing.
std::int64_t trunc_to_int(double v);
// Floor division and floor modulo: the result of floor_mod has the sign of the divisor.
std::int64_t floor_div(std::int64_t a, std::int64_t b);
std::int64_t floor_mod(std::int64_t a, std::int64_t b);
double floor_mod(double a, double b);

// A stored number keeps its kind: a whole number is written without a fraction, a real one with one.
struct Num {
  bool is_int = true;
  std::int64_t i = 0;
  double d = 0.0;

  Num() = default;
  Num(int v) : is_int(true), i(v) {}
  Num(std::int64_t v) : is_int(true), i(v) {}
  Num(double v) : is_int(false), d(v) {}
  static Num integer(std::int64_t v) { return Num(v); }
  static Num real(double v) { return Num(v); }

  double value() const { return is_int ? static_cast<double>(i) : d; }
  operator double() const { return value(); }
  // Same kind and same value: what makes a written file byte-identical.
  bool same(const Num& o) const { return is_int == o.is_int && (is_int ? i == o.i : d == o.d); }
  bool operator==(const Num& o) const { return same(o); }
};

// Text of a real number in shortest round-trip form: "40.0", "0.1", "1e-05", "1e+16", "-2.5".
std::string format_real(double v);
// Text of a whole number.
std::string format_int(std::int64_t v);
// Text of a number in its kind.
std::string format_num(const Num& n);
// Fixed decimals, never locale-dependent; halves of exact ties go to even ("{:.0f}" of 12.5 is "12").
std::string format_fixed(double v, int decimals);

}  // namespace kolvera

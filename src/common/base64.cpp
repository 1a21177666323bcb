/*
 * Turns bytes into padded Base64 text and back. Encoding indexes one alphabet, and decoding looks
 * characters up in its inverse, built from it at compile time, so the two cannot disagree. Both
 * gather a group in one integer, its first character in the highest bits.
 */
#include "common/base64.h"

#include <array>

namespace kolvera {

static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64_encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  // Adding to i, not subtracting from the size, keeps inputs under two bytes from wrapping round.
  for (; i + 2 < bytes.size(); i += 3) {
    unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                 (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // One byte left: 'M' (77) gives the indices 19 and 16, so "TQ==".
  if (i + 1 == bytes.size()) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  } else if (i + 2 == bytes.size()) {
    unsigned v =
        (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

static constexpr std::array<unsigned char, 256> make_table() {
  std::array<unsigned char, 256> t{};
  // 255 marks characters outside the alphabet; real values end at 63.
  for (auto& v : t) v = 255;
  for (unsigned i = 0; i < 64; ++i)
    t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<unsigned char>(i);
  return t;
}
static constexpr auto kTable = make_table();

std::optional<std::string> base64_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3);
  int quad = 0, pads = 0;
  unsigned acc = 0;
  for (char ch : text) {
    if (ch == '=') {
      // Padding counts only once two data characters of a group stand; it then ends the input.
      if (quad >= 2 && quad + ++pads >= 4) return out;
      continue;
    }
    unsigned char v = kTable[static_cast<unsigned char>(ch)];
    if (v == 255) continue;
    // A data character after a lone '=' cancels it.
    pads = 0;
    acc = (acc << 6) | v;
    if (++quad == 4) {
      out += static_cast<char>(acc & 0xFF);
      quad = 0;
      acc = 0;
    } else if (quad == 2) {
      // A byte is written once its eight bits are in: "TQ" gives 1232, and 1232 >> 4 is 77, 'M'.
      out += static_cast<char>((acc >> 4) & 0xFF);
    } else if (quad == 3) {
      out += static_cast<char>((acc >> 2) & 0xFF);
    }
  }
  // An unfinished group discards even the bytes already decoded: "TQ" fails, "TQ==" gives "M".
  if (quad != 0) return std::nullopt;
  return out;
}

}  // namespace kolvera

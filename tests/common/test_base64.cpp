// Base64 as Python's base64.b64decode reads it (non-validating) and as every file stores it.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "common/base64.h"

namespace kolvera {
namespace {

TEST(Base64Decode, MatchesPythonB64decode) {
  struct Case {
    std::string in;
    std::optional<std::string> out;  // nullopt: Python raises binascii.Error
  };
  const Case cases[] = {
      {"", ""},
      {"QQ==", "A"},
      {"QUI=", "AB"},
      {"QUJD", "ABC"},
      {"QUJDRA==", "ABCD"},
      {"/+8=", "\xFF\xEF"},
      // Characters outside the alphabet are skipped.
      {"Q Q = =", "A"},
      {"QUJD\r\nRA==", "ABCD"},
      {"*QQ==", "A"},
      {std::string("QU\0JD", 5), "ABC"},
      {"\xC3\xA4 QQ==", "A"},
      {"-_8=", std::nullopt},  // URL-safe letters are not in the alphabet: one data character is left
      // A complete padding ends the input.
      {"QQ==garbage", "A"},
      {"QQ==QQ==", "A"},
      {"QUJ=RA==", "AB"},
      {"QUI==", "AB"},
      {"QUJD====", "ABC"},
      {"====", ""},
      // Padding counts only once two data characters of a group stand.
      {"Q=Q==", "A"},
      {"QQ=Q==", std::string("A\x04")},
      {"QQ=Q=", std::string("A\x04")},
      // Data that does not end on a whole group is refused.
      {"Q", std::nullopt},
      {"QQ", std::nullopt},
      {"QQ=", std::nullopt},
      {"Q===", std::nullopt},
      {"QUI", std::nullopt},
      {"QUJDRA", std::nullopt},
      {"QUJDRA=", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(base64_decode(c.in), c.out) << testing::PrintToString(c.in);
}

TEST(Base64Encode, Rfc4648Vectors) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\xFF\xFE\x00", 3), "//4A"},
      {"ä", "w6Q="},
  };
  for (const auto& c : cases) EXPECT_EQ(base64_encode(c.in), c.out) << testing::PrintToString(c.in);
}

TEST(Base64, RandomBytesRoundTrip) {
  std::mt19937 rng(4711);
  for (std::size_t len = 0; len < 200; ++len) {
    std::string bytes(len, '\0');
    for (auto& b : bytes) b = static_cast<char>(rng() & 0xFF);
    const std::string text = base64_encode(bytes);
    ASSERT_EQ(text.size(), (len + 2) / 3 * 4);
    ASSERT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);
    ASSERT_EQ(base64_decode(text), bytes) << "length " << len;
    // Line breaks as other programs insert them change nothing.
    std::string wrapped;
    for (std::size_t i = 0; i < text.size(); i += 76) wrapped += text.substr(i, 76) + "\r\n";
    ASSERT_EQ(base64_decode(wrapped), bytes) << "length " << len;
  }
}

}  // namespace
}  // namespace kolvera

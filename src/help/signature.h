#pragma once
// The installer's detached Ed25519 signature.
#include <string>
#include <string_view>

#include "common/result.h"

namespace kolvera {

// Checks the file at `path` against `signature` (64 bytes, or 128 hex digits with blanks around them)
// and the public key `public_key_hex` (64 hex digits). Success only when the signature verifies.
// True when `public_key_hex` is a usable Ed25519 public key (64 hex digits, blanks around them allowed).
bool valid_public_key(std::string_view public_key_hex);

Status verify_file_signature(const std::string& path, std::string_view signature,
                             std::string_view public_key_hex);

}  // namespace kolvera

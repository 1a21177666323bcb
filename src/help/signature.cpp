/*
 * Checks a file's Ed25519 signature with libsodium. Key and signature arrive as text or raw bytes
 * and are decoded into fixed-size buffers before the file is opened, so malformed input fails
 * early with its own message. Success is returned only after the verification itself has passed.
 */
#include "help/signature.h"

#include <sodium.h>

#include <algorithm>
#include <cctype>

#include <QFile>

namespace kolvera {

namespace {

// The casts matter because std::isspace is undefined for negative char values. The result is a
// view into the caller's text.
std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// The length test comes first, so a 32-byte key needs exactly 64 digits; a character that is not a
// hex digit fails the decoding.
bool from_hex(std::string_view hex, unsigned char* out, std::size_t len) {
  std::size_t written = 0;
  return hex.size() == len * 2 &&
         sodium_hex2bin(out, len, hex.data(), hex.size(), nullptr, &written, nullptr) == 0 && written == len;
}

}  // namespace

bool valid_public_key(std::string_view public_key_hex) {
  unsigned char key[crypto_sign_PUBLICKEYBYTES];
  return sodium_init() >= 0 && from_hex(trim(public_key_hex), key, sizeof key);
}

Status verify_file_signature(const std::string& path, std::string_view signature,
                             std::string_view public_key_hex) {
  // sodium_init may be called repeatedly: it returns 1 when already initialised, and only negative
  // values mean failure.
  if (sodium_init() < 0) return Status::failure("Die Signaturprüfung konnte nicht gestartet werden.");
  unsigned char key[crypto_sign_PUBLICKEYBYTES];
  if (!from_hex(trim(public_key_hex), key, sizeof key))
    return Status::failure(
        "Kein gültiger Signaturschlüssel eingerichtet; der Installer wird nicht gestartet.");
  unsigned char sig[crypto_sign_BYTES];
  // Raw signatures are not trimmed, since any of the 64 bytes may happen to equal a blank.
  if (signature.size() == crypto_sign_BYTES) {
    std::copy(signature.begin(), signature.end(), sig);
  } else if (!from_hex(trim(signature), sig, sizeof sig)) {
    return Status::failure("Die Signatur des Installers ist ungültig (falsches Format).");
  }
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly))
    return Status::failure("Der Installer kann nicht gelesen werden: " + path);
  const qint64 size = file.size();
  // Mapped rather than read, so a large installer is not copied into memory a second time.
  const uchar* data = size > 0 ? file.map(0, size) : nullptr;
  QByteArray fallback;
  if (size > 0 && !data) {
    fallback = file.readAll();
    data = reinterpret_cast<const uchar*>(fallback.constData());
  }
  // An empty file has no mapping, so this gives libsodium a valid address to go with length 0.
  static const unsigned char empty = 0;
  const int rc =
      crypto_sign_verify_detached(sig, data ? data : &empty, static_cast<unsigned long long>(size), key);
  if (rc != 0) return Status::failure("Die Signatur des Installers ist ungültig.");
  return Status::success();
}

}  // namespace kolvera

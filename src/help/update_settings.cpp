/*
 * Builds the update settings from build-time values and the environment, and derives the version
 * document's address and the installer's file name from addresses.
 */
#include "help/update_settings.h"

#include <QString>
#include <QtGlobal>

#include "common/build_config.h"

namespace kolvera {

UpdateSettings UpdateSettings::from_build() {
  UpdateSettings s;
  s.server = KOLVERA_UPDATE_URL;
  s.public_key_hex = KOLVERA_UPDATE_PUBKEY;
  // Only the server can be replaced here; the public key stays the built-in one.
  if (qEnvironmentVariableIsSet("KOLVERA_UPDATE_URL"))
    s.server = qEnvironmentVariable("KOLVERA_UPDATE_URL").toStdString();
  return s;
}

std::string UpdateSettings::version_url() const {
  if (server.empty()) return {};
  std::string base = server;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + "/kolvera/version.json";
}

std::string installer_file_name(const std::string& url) {
  const std::size_t slash = url.rfind('/');
  const std::string candidate = slash == std::string::npos ? url : url.substr(slash + 1);
  auto ends_exe = [](const std::string& s) {
    if (s.size() < 4) return false;
    std::string tail = s.substr(s.size() - 4);
    for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return tail == ".exe";
  };
  if (ends_exe(candidate) && candidate.find('\\') == std::string::npos &&
      candidate.find(':') == std::string::npos)
    return candidate;
  return "Kolvera_Setup.exe";
}

}  // namespace kolvera

#pragma once
// Where updates come from and how far the program trusts what it downloads.
#include <cstdint>
#include <string>

namespace kolvera {

struct UpdateSettings {
  // Base address of the update server ("http://host:8000"); empty switches every update check off.
  std::string server;
  // Ed25519 public key (64 hex digits) that installer signatures must verify against; empty: no
  // installer is ever started.
  std::string public_key_hex;
  std::int64_t max_installer_bytes = 512ll * 1024 * 1024;
  std::int64_t max_document_bytes = 1024 * 1024;
  int fetch_timeout_ms = 8000;      // connecting and every single read
  int download_timeout_ms = 60000;  // likewise, not the whole transfer
  // The whole exchange for the version document, and likewise for the installer's signature: a server
  // that sends a byte now and then cannot hold the check open.
  int fetch_total_ms = 20000;
  // The installer download ends when fewer than this many bytes a second arrive over a whole window.
  std::int64_t min_download_bytes_per_s = 1024;
  int download_rate_window_ms = 30000;

  // The values set at build time; the environment variable KOLVERA_UPDATE_URL, when set, replaces the
  // server (an empty value switches checks off).
  static UpdateSettings from_build();
  bool enabled() const { return !server.empty(); }
  // The version document's address: the server followed by "/kolvera/version.json".
  std::string version_url() const;
};

// The installer's file name: the part of `url` after its last "/" when it ends in ".exe" (any case) and
// holds neither a backslash nor a colon, else "Kolvera_Setup.exe". Taken as it is: case, escapes, query.
std::string installer_file_name(const std::string& url);

}  // namespace kolvera

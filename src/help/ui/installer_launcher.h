#pragma once
// Starting the downloaded installer, through an interface so tests start nothing.
#include <string>

namespace kolvera {

class InstallerLauncher {
 public:
  virtual ~InstallerLauncher() = default;
  // Starts the file itself as a detached program without arguments or shell; false when that failed.
  virtual bool start(const std::string& path) = 0;
  // Hands the file to the desktop's open action; false when that failed.
  virtual bool open(const std::string& path) = 0;
};

class SystemInstallerLauncher : public InstallerLauncher {
 public:
  bool start(const std::string& path) override;
  bool open(const std::string& path) override;
};

}  // namespace kolvera

#pragma once
// Showing a folder in the system's file manager, through an interface so tests see what would open.
#include <string>

namespace kolvera {

class FolderOpener {
 public:
  virtual ~FolderOpener() = default;
  // Asks the desktop to show `path`; false when it refused.
  virtual bool open_folder(const std::string& path) = 0;
};

// The desktop's own file manager (QDesktopServices).
class DesktopFolderOpener : public FolderOpener {
 public:
  bool open_folder(const std::string& path) override;
};

// Creates `path` with every missing parent (an existing folder is no error) and shows it; false when the
// desktop refused. A folder that cannot be made (a file in its place, no right to write) is still handed
// to the file manager, which then says what is wrong.
bool open_path(FolderOpener& opener, const std::string& path);

}  // namespace kolvera

#pragma once
// The program's folders. Paths are UTF-8 with "/" as separator.
#include <string>

namespace kolvera {

// The folder that holds the executable (and the window icon "logo.ico"). Never fails.
std::string app_dir();

// The user's data folder: "Documents/Kolvera" directly in the home folder ($HOME), whatever the system
// calls its documents folder. Created with every missing parent on each call; an existing folder is left
// as it is. Throws FolderError when it cannot be created. Its subfolders are made by their users.
std::string user_dir();

// The settings folder: $APPDATA/Kolvera when APPDATA is set, else the generic configuration folder
// (~/.config on Linux) joined with "Kolvera". Only the path: nothing is created.
std::string settings_dir();
// The same folder, created with every missing parent; throws FolderError when that fails.
std::string make_settings_dir();

// Creates `path` with every missing parent; an existing folder is no error. Throws FolderError when the
// folder cannot be made or a file stands in its place.
void make_dirs(const std::string& path);

}  // namespace kolvera

#pragma once
// Showing a folder in the system's file manager on behalf of a button or a link.
#include <functional>
#include <string>

namespace kolvera {

class MessageBoxes;

// Asks the desktop to show a folder; false when it refused (no file manager, no open action).
using FolderOpenFn = std::function<bool(const std::string& path)>;

// Hands `path` to `open`, or to the desktop's open action when `open` is empty. A refusal is answered with
// an error box naming the folder (when `boxes` is given), so the user can go there by hand.
void show_folder(const std::string& path, MessageBoxes* boxes, const FolderOpenFn& open = {});

}  // namespace kolvera

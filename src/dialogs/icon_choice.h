#pragma once
// The device editor's icon: read from a picture file, handed over by the icon library, previewed.
#include <optional>
#include <string>
#include <string_view>

#include <QImage>

#include "common/result.h"

class QWidget;

namespace kolvera {

// Largest side of a device icon and of its preview in the editor, in pixels.
inline constexpr int ICON_SIDE = 48;
inline constexpr int ICON_PREVIEW_SIDE = 40;

// The icon library window, as the device editor reaches it: opened modally over `over`, it gives the
// chosen entry's Base64 PNG text, or nothing when it was cancelled.
class IconLibraryPort {
 public:
  virtual ~IconLibraryPort() = default;
  virtual std::optional<std::string> choose_icon(QWidget* over) = 0;
};

// `image` shrunk to fit side × side, proportions kept, never enlarged.
QImage fit_within(const QImage& image, int side);
// Reads a picture file (through the image reader's allocation limit) and makes it an icon: at most
// ICON_SIDE × ICON_SIDE, PNG, as Base64 text. The error says why the file could not be read.
Result<std::string> icon_from_file(const std::string& path);
// Copies a picked file, with its time stamps, into the image library folder under its own name, unless a
// file of that name is there. Failures are silent; true when a copy was made.
bool copy_into_library(const std::string& path, const std::string& library_dir);
// The icon fitted into the preview square, or a null image when there is none or it cannot be decoded.
QImage icon_preview(std::string_view icon_b64);

}  // namespace kolvera

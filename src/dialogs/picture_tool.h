#pragma once
// Placed pictures: loading a picture file for placement, and the picture's context menu.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "model/records.h"

class QWidget;

namespace kolvera {

// Pictures wider than this are scaled down to it; the height follows (never enlarged).
inline constexpr int PICTURE_MAX_WIDTH = 400;
// A very tall picture is also scaled down so that its height stays within this.
inline constexpr int PICTURE_MAX_HEIGHT = 4000;
// Allocation limit of the decoder, in megabytes.
inline constexpr int PICTURE_DECODE_LIMIT_MB = 256;

struct LoadedPicture {
  std::string png_b64;  // RGBA PNG, Base64
  int width = 0, height = 0;
  std::string filename;  // without folder
};

// The size a w × h picture is stored at: wider than 400, it becomes 400 × int(h × 400 / w).
std::pair<int, int> picture_target_size(int w, int h);

// Reads and scales a picture file. A file that cannot be read, is not a picture or would need more memory
// than the limit gives a message for the error box.
Result<LoadedPicture> load_picture_file(const std::string& path);

// The context menu's border presets, in menu order; none is "Kein Rahmen".
struct BorderPreset {
  std::string_view label;
  std::optional<std::string_view> color;
};
inline const BorderPreset PICTURE_BORDER_PRESETS[] = {
    {"Kein Rahmen", std::nullopt}, {"Weiß", "#ffffff"}, {"Schwarz", "#000000"},
    {"Grau", "#6b7280"},           {"Rot", "#ef4444"},  {"Blau", "#3b82f6"},
    {"Grün", "#22c55e"},           {"Gelb", "#facc15"}, {"Orange", "#f97316"}};

// The submenu's labels for a picture with this border: "✓ " before the current one, two blanks before
// the others.
std::vector<std::string> border_menu_labels(const std::optional<std::string>& border);

struct PictureMenuChoice {
  enum class Kind { Preset, Custom, Delete };
  Kind kind = Kind::Preset;
  std::size_t preset = 0;  // index into PICTURE_BORDER_PRESETS
  bool operator==(const PictureMenuChoice&) const = default;
};

// Shows the menu at a screen point and waits for a choice; nothing when it was dismissed.
class PictureMenu {
 public:
  virtual ~PictureMenu() = default;
  virtual std::optional<PictureMenuChoice> show(const std::optional<std::string>& border, int global_x,
                                                int global_y) = 0;
};

class QtPictureMenu : public PictureMenu {
 public:
  explicit QtPictureMenu(QWidget* parent) : parent_(parent) {}
  std::optional<PictureMenuChoice> show(const std::optional<std::string>& border, int global_x,
                                        int global_y) override;

 private:
  QWidget* parent_;
};

}  // namespace kolvera

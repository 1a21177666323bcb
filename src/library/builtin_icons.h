#pragma once
// The eight device icons that need no picture file: drawn at run time as 48 × 48 RGBA pictures, every
// drawn pixel opaque and replacing what was there (no blending, no anti-aliasing), handed out as Base64
// PNG text, the form in which a device keeps its icon.
#include <array>
#include <string>
#include <string_view>

class QImage;

namespace kolvera {

// Captions in library order; each is also the type text its icon is drawn for. Not translated.
inline constexpr std::array<std::string_view, 8> BUILTIN_ICON_TYPES = {
    "Switch", "Router", "IP-Kamera", "Server", "Firewall", "Access Point", "Patchpanel", "Zentrale"};

enum class IconKind {
  Switch,
  Router,
  Camera,
  Server,
  Firewall,
  AccessPoint,
  PatchPanel,
  ControlUnit,
  Generic
};

// The kind drawn for a device-type text: the first substring test that holds on the lower-cased text.
IconKind builtin_icon_kind(std::string_view device_type);

// The icon as a 48 × 48 RGBA picture.
QImage draw_builtin_icon(IconKind kind);

// The icon for a device-type text as Base64 PNG text (standard alphabet, padded, no line breaks).
std::string generate_builtin_icon(std::string_view device_type);

}  // namespace kolvera

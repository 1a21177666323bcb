/*
 * Checks which built-in icon a device's type text selects and what the drawn icons look like. The
 * choice is tested directly on the kind, the drawing by decoding the base64 text of the generated
 * picture and comparing single pixels. Moving a shape or changing a colour can therefore fail here
 * although the selection is unchanged.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "library/builtin_icons.h"
#include "library/image_library.h"

namespace kolvera {
namespace {

// Where a text fits several kinds, precedence decides: "switch router" is a switch, "patch
// firewall" a firewall, and "NVR Server" a server although "nvr" alone is a control unit. "ap"
// counts only as a separate word, so "WLAN ap" matches but "apfel" and "Mapper" do not, while
// "Domecamera2" shows a match inside a word.
TEST(BuiltinIcons, TypeTextsChooseTheirKind) {
  struct Case {
    const char* type;
    IconKind kind;
  };
  const Case cases[] = {
      {"Switch", IconKind::Switch},
      {"Router", IconKind::Router},
      {"IP-Kamera", IconKind::Camera},
      {"Server", IconKind::Server},
      {"Firewall", IconKind::Firewall},
      {"Access Point", IconKind::AccessPoint},
      {"Patchpanel", IconKind::PatchPanel},
      {"Zentrale", IconKind::ControlUnit},
      {"CORE SWITCH", IconKind::Switch},
      {"switch router", IconKind::Switch},
      {"NVR Server", IconKind::Server},
      {"patch firewall", IconKind::Firewall},
      {"ap", IconKind::AccessPoint},
      {"WLAN ap", IconKind::AccessPoint},
      {"apfel", IconKind::Generic},
      {"Mapper", IconKind::Generic},
      {"Lift", IconKind::ControlUnit},
      {"Domecamera2", IconKind::Camera},
      {"", IconKind::Generic},
      {"Drucker", IconKind::Generic},
      {"nvr", IconKind::ControlUnit},
      {"FC-Box", IconKind::ControlUnit},
  };
  for (const Case& c : cases) EXPECT_EQ(builtin_icon_kind(c.type), c.kind) << c.type;
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. A failed decode is
// reported with its type and yields a null image.
QImage decoded(std::string_view type) {
  std::optional<QImage> img = image_from_base64(generate_builtin_icon(type));
  EXPECT_TRUE(img.has_value()) << type;
  return img ? *img : QImage();
}

QRgb at(const QImage& img, int x, int y) {
  return img.pixel(x, y);
}

TEST(BuiltinIcons, EveryIconIsA48PixelPngWithTransparentCorners) {
  for (std::string_view t : {"Switch", "Router", "IP-Kamera", "Server", "Firewall", "Access Point",
                             "Patchpanel", "Zentrale", "anything"}) {
    const QImage img = decoded(t);
    // Fatal, because the corner reads below need coordinates up to 47 to exist.
    ASSERT_EQ(img.size(), QSize(48, 48)) << t;
    EXPECT_TRUE(img.hasAlphaChannel());
    EXPECT_EQ(qAlpha(at(img, 0, 0)), 0) << t;
    EXPECT_EQ(qAlpha(at(img, 47, 47)), 0) << t;
  }
}

TEST(BuiltinIcons, PixelProbes) {
  struct Probe {
    const char* type;
    int x, y;
    QRgb rgba;
  };
  // Coordinates count from 0 at the top left. The three switch probes from 3,13 to 5,15 step
  // diagonally through the corner of the border, so they fix its position and its width together.
  const Probe probes[] = {
      {"gerät", 24, 20, qRgba(55, 65, 81, 255)},         // generic: the large block
      {"Switch", 8, 20, qRgba(250, 204, 21, 255)},       // the first port block
      {"Switch", 40, 19, qRgba(0x52, 0xb7, 0x88, 255)},  // the light over the last blocks
      {"Switch", 3, 13, qRgba(0x4f, 0xa3, 0xf7, 255)},   // border
      {"Switch", 4, 14, qRgba(0x4f, 0xa3, 0xf7, 255)},   // border is two pixels wide
      {"Switch", 5, 15, qRgba(0x1e, 0x3a, 0x5f, 255)},   // inside
      {"Server", 38, 42, qRgba(0xf4, 0xa2, 0x61, 255)},  // the lowest unit's light
      {"Server", 38, 12, qRgba(0x52, 0xb7, 0x88, 255)},
      {"Zentrale", 10, 40, qRgba(0x52, 0xb7, 0x88, 255)},  // light over the bottom keys
      {"Zentrale", 26, 40, qRgba(0xe6, 0x39, 0x46, 255)},
      {"Access Point", 24, 14, qRgba(0xa7, 0x8b, 0xfa, 255)},
      {"Access Point", 24, 0, qRgba(0xa7, 0x8b, 0xfa, 255)},  // largest arc cut at the top edge
      {"Access Point", 24, 26, qRgba(0, 0, 0, 0)},            // arcs open upward only
      {"IP-Kamera", 38, 26, qRgba(0xe2, 0xe8, 0xf0, 255)},
      {"Firewall", 24, 23, qRgba(0xfc, 0xa5, 0xa5, 255)},  // the cross
      {"Firewall", 24, 31, qRgba(0x7f, 0x1d, 0x1d, 255)},  // inner shield
      {"Patchpanel", 8, 25, qRgba(0xf4, 0xa2, 0x61, 255)},
      {"Router", 24, 8, qRgba(0x52, 0xb7, 0x88, 255)},
  };
  for (const Probe& p : probes) {
    const QImage img = decoded(p.type);
    // The comparison is exact and includes alpha.
    EXPECT_EQ(at(img, p.x, p.y), p.rgba) << p.type << " at " << p.x << "," << p.y;
  }
}

TEST(BuiltinIcons, CaseDoesNotMatter) {
  // Compares the complete base64 texts, so the same drawing must also encode to the same bytes
  // each time.
  EXPECT_EQ(generate_builtin_icon("ROUTER"), generate_builtin_icon("router"));
}

}  // namespace
}  // namespace kolvera

/*
 * Builds a synthetic project in one pass: devices on a near-square grid, cables between them, then
 * zones, notes, pictures and change entries laid out over that grid. One random generator runs
 * through the whole pass, so adding, removing or moving a single draw changes the values drawn
 * after it. Fixed remainders of the index or id decide the rarer features, while draws decide the
 * ordinary variety. Devices must exist before cables and change entries, which look them up by
 * index.
 */
#include "support/generate.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/numbers.h"

namespace kolvera::bench {

namespace {

// A 2 x 2 RGBA PNG, as a device icon.
constexpr std::string_view kIconPng =
    "iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAYAAABytg0kAAAAFklEQVR42mNgYGj4/"
    "x+IGRj+AxlADABJ2Qn5CLeRoQAAAABJRU5ErkJggg==";
// A 16 x 16 RGBA PNG, as a placed picture.
constexpr std::string_view kPicturePng =
    "iVBORw0KGgoAAAANSUhEUgAAABAAAAAQCAYAAAAf8/"
    "9hAAABeklEQVR42hXQMZEFIRRFwZHwJYwEJCABCUhAAhKQgAQkEE6IBCTgYLcJuk7dhK"
    "Le8zxf/T3f30sg2kkzhWo37QymvXRzeJ7f9/fjJfy+GjWRKXbVRmfYUxebYz/"
    "P6wHe96tBI4lsF600uj10stj2ee8PggfCV18NRJKdtVBpdtfB"
    "ZNlbT7gPRDeIfkAg2kkzhWo37QymvXRz4n0g+"
    "QEvIbmBJjLFrtroDHvqYnPSvUH2AG92A40ksl200uj20Mli2yffHxQPFDfQQCTZWQuVZncdTJ"
    "a99ZT7QHWD6gcEop00U6h2085g2ks3p94Hmh/wEpobaCJT7KqNzrCnLjan3Rt0D/B2N9BIIttFK41uD50stn36/"
    "cHwwHADDUSSnbVQaXbXwWTZ"
    "W8+4D0w3mH5AINpJM4VqN+0Mpr10c+"
    "Z9YPkBL2G5gSYyxa7a6Ax76mJz1r3B9gDvdgONJLJdtNLo9tDJYttn3x8cDxw30EAk2VkLlWZ3HUyWvf"
    "XwDyC5l19B9sJKAAAAAElFTkSuQmCC";

// splitmix64: small, fast and the same everywhere.
class Rng {
 public:
  // Seed 0 leaves the constant unchanged, so the state is never a bare small number.
  explicit Rng(unsigned seed) : state_(0x9E3779B97F4A7C15ull ^ seed) {}
  std::uint64_t next() {
    // The state itself only advances by an odd constant, which takes it through all 2^64 values
    // before it repeats; the mixing below works on a copy. Unsigned arithmetic wraps, so overflow
    // here is well defined.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 .. n-1; n > 0.
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
  // below(100) gives 0 to 99, so 0 is never true and 100 always is.
  bool percent(int p) { return below(100) < p; }
  // N comes from the array type, so the index always fits. Entries repeated in an array are drawn
  // more often.
  template <class T, std::size_t N>
  const T& pick(const T (&items)[N]) {
    return items[below(static_cast<int>(N))];
  }

 private:
  std::uint64_t state_;
};

// Fills with leading zeros up to `width` and never cuts: 7 at width 4 gives "0007", 12345 stays
// "12345".
std::string padded(std::int64_t v, std::size_t width) {
  std::string s = format_int(v);
  if (s.size() < width) s.insert(0, width - s.size(), '0');
  return s;
}

constexpr const char* kKategorien[] = {"Switch", "Router",       "Firewall",   "Kamera",   "Zentrale",
                                       "Server", "Access Point", "Patchpanel", "Sonstiges"};
constexpr const char* kHaeuser[] = {"Haus A", "Haus B", "Haus Süd", "Nordflügel", "Halle 3", ""};
constexpr const char* kRaeume[] = {"Technikraum", "Büro", "Serverraum", "Flur", "Lager", "Empfang"};
// Three of the six entries are empty, so about half the devices carry no info text.
constexpr const char* kInfos[] = {
    "", "", "", "USV-versorgt", "Wartung Q3", "Zugang nur mit Schlüssel\nTel. 0221 000"};
constexpr const char* kSides[] = {"top", "bottom", "left", "right"};
constexpr double kPositions[] = {0.0, 0.25, 0.5, 0.75, 1.0};
constexpr const char* kStecker[] = {"LC", "SC", "ST", "E2000"};

// Device positions, waypoints, zones and notes all derive from these two, so they move together
// when the spacing changes. With cards of 220 x 60, gaps of 80 and 140 units remain between
// neighbours.
constexpr int kSpacingX = 300;
constexpr int kSpacingY = 200;

}  // namespace

Document generate_project(int devices, unsigned seed) {
  Document doc;
  Rng rng(seed);
  devices = std::max(devices, 0);
  // The smallest square that holds all devices: 10 devices give 4 columns. At least 1, because the
  // column count is used as a divisor and as the bound of a draw.
  const int cols = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(devices)))));

  doc.project.firma = "Elektro Müller GmbH";
  doc.project.ersteller = "Benchmark";
  doc.project.kunde = "Kunde " + format_int(seed);
  doc.project.adresse = "Hauptstraße 1\n50667 Köln";
  doc.project.revision = "B";

  doc.nodes.reserve(static_cast<std::size_t>(devices));
  for (int i = 0; i < devices; ++i) {
    const int col = i % cols, row = i / cols;
    Num x = 40 + col * kSpacingX, y = 40 + row * kSpacingY;
    if (i % 13 == 7) x = Num::real(40 + col * kSpacingX + 0.5);  // a few moved off the grid
    // The index is kept rather than the text, since name, category and the second part of the IP
    // address must agree.
    const int kat = rng.below(static_cast<int>(std::size(kKategorien)));
    Node& n = doc.add_node(x, y, std::string(kKategorien[kat]) + " " + padded(i + 1, 4));
    n.haus = rng.pick(kHaeuser);
    n.raum = std::string(rng.pick(kRaeume)) + " " + format_int(rng.below(5)) + "." + padded(rng.below(60), 2);
    // The last two parts alone tell devices apart: i = 249 ends in 0.250 and i = 250 in 1.1. The
    // last part stays within 1 to 250.
    n.ip = "10." + format_int(10 + kat) + "." + format_int(i / 250) + "." + format_int(i % 250 + 1);
    n.info = rng.pick(kInfos);
    n.kategorie = kKategorien[kat];
    // One draw split by thresholds: 70 % aktiv, 15 % inaktiv, 15 % geplant.
    const int s = rng.below(100);
    n.status = s < 70 ? "aktiv" : s < 85 ? "inaktiv" : "geplant";
    if (i % 40 == 3) n.icon_b64 = std::string(kIconPng);
    if (i % 17 == 0) n.border_color = "#ef4444";
    if (i % 23 == 0) n.bg_color = "#1e293b";
    if (i % 5 == 0) {
      const std::string panel = "PF-" + padded(rng.below(40) + 1, 2);
      for (int r = 0; r < 4; ++r) {
        PatchEntry e;
        e.patchfeld = panel;
        e.port = format_int(rng.below(24) + 1);
        e.richtung = r % 2 == 0 ? "ankommend" : "abgehend";
        e.ziel =
            "Dose " + format_int(rng.below(5)) + "." + padded(rng.below(60), 2) + "-" + format_int(r + 1);
        n.patch_entries.push_back(std::move(e));
      }
      // Both tests sit inside the block for multiples of 5, which includes all multiples of 10 and
      // 15; device index 30 gets both bridges.
      if (i % 10 == 0) n.patch_bridges.push_back({"Brücke", 0, 1, {}});
      if (i % 15 == 0) n.patch_bridges.push_back({"Kreuzung", 2, 3, {}});
    }
  }

  // With a single device there is no other end for a cable, and below(devices - 1) would divide by
  // zero.
  if (devices > 1) {
    doc.connections.reserve(static_cast<std::size_t>(devices) * 2);
    for (int i = 0; i < devices; ++i) {
      for (int k = 0; k < 2; ++k) {
        // The offset from i runs from 1 to devices - 1, so it never wraps back to i: with 5
        // devices and i = 3, j is one of 4, 0, 1, 2. Both cables of a device may draw the same
        // target.
        const int j = (i + 1 + rng.below(devices - 1)) % devices;  // never the device itself
        // Connections take node ids, whereas i and j are positions in the list; the waypoints
        // below need the positions.
        const std::int64_t src = doc.nodes.at_index(static_cast<std::size_t>(i)).id;
        const std::int64_t dst = doc.nodes.at_index(static_cast<std::size_t>(j)).id;
        Connection& c = doc.add_connection(src, dst);
        const int t = rng.below(100);
        c.cable_type = t < 60 ? "Kupfer" : t < 85 ? "LWL Singlemode" : "LWL Multimode";
        c.kabel_bezeichnung = "K-" + padded(c.id, 5);
        c.meter = format_int(rng.below(90) + 3);
        if (c.cable_type != "Kupfer") {
          c.stecker_a = rng.pick(kStecker);
          c.stecker_b = rng.pick(kStecker);
        } else if (rng.percent(30)) {
          c.info = "Cat 7";
        }
        if (c.id % 9 == 0) c.comment = "Prüfen";
        if (c.id % 6 == 0) {
          // An orthogonal path between the card centres (cards are 220 x 60), on the 20-unit grid,
          // with a bend off the grid now and then.
          const auto centre = [&](int idx, int& cx, int& cy) {
            cx = 40 + idx % cols * kSpacingX + 110;
            cy = 40 + idx / cols * kSpacingY + 30;
          };
          int sx, sy, dx, dy;
          centre(i, sx, sy);
          centre(j, dx, dy);
          // The midpoint rounded down to a multiple of 20: for 70 and 270, 340 / 40 is 8, giving
          // 160 rather than 170. Dividing by 40 halves and snaps in one step, so the order
          // matters.
          const int mx = (sx + dx) / 40 * 20, my = (sy + dy) / 40 * 20;
          // Drawn before the switch, even though the first shape does not use it.
          const Num bend = rng.percent(20) ? Num::real(mx + 0.5) : Num(mx);
          // One, two or three corners. Consecutive points share an x or a y, and so do the first
          // with the source centre and the last with the target centre, which keeps each segment
          // horizontal or vertical.
          switch (rng.below(3)) {
            case 0:
              c.waypoints = {{dx, sy}};
              break;
            case 1:
              c.waypoints = {{bend, sy}, {bend, dy}};
              break;
            default:
              c.waypoints = {{bend, sy}, {bend, my}, {dx, my}};
              break;
          }
        }
        if (c.id % 7 == 0) c.src_port = EndPort{rng.pick(kSides), rng.pick(kPositions)};
        if (c.id % 11 == 0) c.dst_port = EndPort{rng.pick(kSides), rng.pick(kPositions)};
      }
    }
  }

  // Rounds up so that a partly filled last row counts: 10 devices in 4 columns take 3 rows.
  const int rows = devices == 0 ? 0 : (devices + cols - 1) / cols;
  // Zones around blocks of 5 x 5 cards.
  for (int r = 0; r < rows; r += 5) {
    for (int c = 0; c < cols; c += 5) {
      // The first block always gets its zone, without a draw; the others are left out 40 % of the
      // time.
      if ((r > 0 || c > 0) && rng.percent(40)) continue;
      // Starts 20 units before the block's first card and is 1460 wide, so it spans x from 20 to
      // 1480 around cards that end at 1460. The next block's zone starts at 1520, leaving a gap of
      // 40.
      Zone& z = doc.add_zone(20 + c * kSpacingX, 20 + r * kSpacingY);
      z.w = 5 * kSpacingX - 40;
      z.h = 5 * kSpacingY - 40;
      z.label = "Bereich " + format_int(z.id);
      if (z.id % 2 == 0) z.bg_color = "#0f2a44";
      if (z.id % 3 == 0) z.color = "#f59e0b";
    }
  }
  // The + 1 gives even an empty project one note, which is why the row bound below is raised to 1.
  for (int k = 0; k < devices / 50 + 1; ++k) {
    TextBox& t =
        doc.add_textbox(40 + rng.below(cols) * kSpacingX, 10 + rng.below(std::max(rows, 1)) * kSpacingY,
                        "Hinweis " + format_int(k + 1) + "\nKabelweg über Doppelboden");
    if (k % 2 == 1) t.bg_color = "#111827";
  }
  for (int k = 0; k < devices / 100 + 1; ++k) {
    // A negative x puts the pictures in a column to the left of the grid, which starts at 40.
    CanvasImage& p = doc.add_canvas_image(Num::real(-260.0), Num(40 + k * 180), std::string(kPicturePng));
    p.filename = "grundriss_" + format_int(k + 1) + ".png";
    if (k % 2 == 0) p.border_color = "#4fa3f7";
  }

  // The cap keeps the history short for large projects, and the minimum keeps the index below
  // within the devices.
  const int entries = std::min(devices, 200);
  for (int k = 0; k < entries; ++k) {
    // Entries lie 7 seconds apart from 10:00:00; the last possible one, k = 199, falls at 1393
    // seconds, or 10:23:13.
    const int sec = k * 7;
    doc.changelog.push_back(
        Json{{"ts", "2024-03-01 " + padded(10 + sec / 3600, 2) + ":" + padded(sec / 60 % 60, 2) + ":" +
                        padded(sec % 60, 2)},
             {"msg", "Gerät „" + doc.nodes.at_index(static_cast<std::size_t>(k)).name + "“ hinzugefügt"}});
  }
  doc.touch();
  return doc;
}

}  // namespace kolvera::bench

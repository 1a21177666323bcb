#pragma once
// The two designs of the PDF documents and the colours they share.
#include <string>
#include <string_view>

#include "pdf/colour.h"

namespace kolvera::pdf {

// The colour of a design pair: `dark` in the dark design, `light` in the light one.
constexpr Rgb pick(bool dark_mode, Rgb dark, Rgb light) {
  return dark_mode ? dark : light;
}

inline constexpr Rgb PAGE_BG_DARK{0.07, 0.1, 0.15}, PAGE_BG_LIGHT{0.97, 0.98, 0.99};
inline constexpr Rgb HEADING_BLUE{0.31, 0.64, 0.97};

// A text the page prints as one run: its lines joined by " / ", so a line end never reaches the page
// as a control character.
std::string one_run(std::string_view text);

}  // namespace kolvera::pdf

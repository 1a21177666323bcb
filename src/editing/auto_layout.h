#pragma once
// The automatic arrangement of all devices in layers: the device with the most neighbours on top, its
// neighbours in the row below, theirs in the next, each device moved sideways under the mean centre of
// its connected devices one row up. Devices that no chain of cables links to the top device get a row
// each below all others. Only device positions and cable bend points change. World units throughout;
// every coordinate written is a whole number.
#include "model/document.h"

namespace kolvera {

inline constexpr int LAYOUT_H_GAP = 50;    // between neighbouring cards of a row
inline constexpr int LAYOUT_V_GAP = 70;    // between a row's tallest card and the next row
inline constexpr int LAYOUT_TOP = 40;      // y of the top row
inline constexpr int LAYOUT_CENTRE = 600;  // x about which each row is first centred
inline constexpr int LAYOUT_LEFT = 40;     // smallest x a device is given
inline constexpr int LAYOUT_PASSES = 4;

// Moves every device and clears every cable's bend points (end ports stay). Card sizes are the device
// card sizes. Does nothing without devices; the document is touched otherwise.
void arrange_devices(Document& doc);

}  // namespace kolvera

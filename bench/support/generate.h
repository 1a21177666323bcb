#pragma once
// Projects for the benchmarks, made from a seed: the same arguments give the same document on every
// machine (no std distributions, whose results differ between standard libraries).
#include "model/document.h"

namespace kolvera::bench {

// `devices` devices on a grid (300 x 200 world units apart) with name, building, room, IP address,
// category and status; two cables per device to other devices (all three cable types, some with
// waypoints and end ports, labels and lengths); every fifth device with four patch rows, some of them
// bridged; a few icons, pictures, notes and zones, and a change history.
Document generate_project(int devices, unsigned seed);

}  // namespace kolvera::bench

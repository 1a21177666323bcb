#pragma once
// Program-wide sizes of the diagram, in world units.

namespace kolvera {

inline constexpr int NODE_W = 220;  // least device-card width
inline constexpr int NODE_H = 60;   // least device-card height
inline constexpr int GRID = 20;     // grid step of the snap and the grid painter

// Device icons are decoded by Qt's image readers, which are always present; the card height takes the
// icon layout whenever a device carries icon data.
inline constexpr bool PIL_OK = true;

}  // namespace kolvera

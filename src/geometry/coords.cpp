#include "geometry/coords.h"

#include "geometry/constants.h"

namespace kolvera {

Num snap(double v) {
  // The choice is made on the real quotient as computed: 10.0001 / 20 lies just above one half.
  const double q = round_half_even(v / GRID);
  return Num::integer(trunc_to_int(q * GRID));
}

}  // namespace kolvera

#pragma once
// The legend page that ends a tiled PDF document: the cable types with their line samples and the
// device states with their dots, from the model's own tables, in the document's design.
#include "pdf/canvas.h"

namespace kolvera::pdf {

// Starts a new page of `size` on `c` and draws the legend on it; the texts are German in every language.
void draw_legend_page(Canvas& c, PageSize size, bool dark_mode);

}  // namespace kolvera::pdf

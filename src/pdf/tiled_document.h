#pragma once
// The tiled PDF document: the diagram at a fixed print scale over a grid of landscape pages, one tile
// per page, each with cut marks, overlap guides, footer, neighbour hints and a grid map; the legend page
// last when asked for. The grid comes from tile_grid.h, as in the print preview.
//
//   write_tiled_pdf(doc, geo, options, project_file, path)
//
// writes nothing for a project without devices (written = false). Each tile draws only the cables,
// pictures and cards that reach its cell, found through a bucket index over the tile grid, so the work
// grows with pages plus objects. The file is written at the end, atomically.
#include <optional>
#include <string>

#include "common/result.h"
#include "geometry/geometry.h"
#include "model/document.h"

namespace kolvera::pdf {

struct TiledPdfOptions {
  std::string format = "A3";  // "A3" exactly gives A3; any other text A4 (shown as given in the footer)
  double scale = 1.5;         // points per world unit; clamped to the dialog's range
  bool legend = false;        // append the legend page
  bool dark_mode = true;      // the PDF design
};

struct TiledPdfResult {
  bool written = false;     // false: the project has no devices, nothing was written
  long long tile_pages = 0;  // pages of the grid, without the legend page
  int pages = 0;            // pages in the file
};

// `project_file` is the project's file path (for the footer title), none for a project never saved.
Result<TiledPdfResult> write_tiled_pdf(const Document& doc, const Geometry& geo, const TiledPdfOptions& options,
                                       const std::optional<std::string>& project_file, const std::string& path);

}  // namespace kolvera::pdf

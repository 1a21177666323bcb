#pragma once
// The tiled PDF document: the diagram at a fixed print scale over a grid of landscape pages, one tile
// per page, each with cut marks, overlap guides, footer, neighbour hints and a grid map; the legend page
// last when asked for. The grid comes from tile_grid.h, as in the print preview.
//
//   write_tiled_pdf(doc, geo, options, project_file, path)
//
// with the options of the PDF export command (fmt, scale, legend, dark_mode); writes nothing for a
// project without devices (written = false). Each tile draws only the cables,
// pictures and cards that reach its cell, found through a bucket index over the tile grid, so the work
// grows with pages plus objects. The file is written at the end, atomically.
#include <optional>
#include <string>

#include "common/result.h"
#include "geometry/geometry.h"
#include "model/document.h"
#include "pdf/export_command.h"

namespace kolvera::pdf {

// `project_file` is the project's file path (for the footer title), none for a project never saved.
Result<TiledWriteResult> write_tiled_pdf(const Document& doc, const Geometry& geo,
                                         const PdfExportOptions& options,
                                         const std::optional<std::string>& project_file,
                                         const std::string& path);

}  // namespace kolvera::pdf

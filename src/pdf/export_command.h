#pragma once
// File › Export as PDF: options, print preview, file name in the project folder, the document written,
// the report on the status line and in a box. The steps that need windows or another document come in
// as functions, so the command runs headless in tests and the tiled document and the print preview plug
// in where they exist.
#include <functional>
#include <optional>
#include <string>

#include "common/result.h"
#include "geometry/geometry.h"
#include "model/document.h"
#include "model/ui_ports.h"
#include "pdf/tile_grid.h"

namespace kolvera::pdf {

inline constexpr double PRINT_SCALE_STEP = 0.25;  // PRINT_SCALE_MIN and PRINT_SCALE_MAX: pdf/tile_grid.h

// The user's choices for one export; `legend` comes from the print preview.
struct PdfExportOptions {
  std::string fmt = "A3";  // "A4" or "A3", always landscape
  bool multipage = false;  // tiled document instead of the single page
  double scale = 1.5;      // print scale of the tiled document, points per world unit
  bool dark_mode = true;   // the PDF design
  bool legend = false;
  bool operator==(const PdfExportOptions&) const = default;
};

// What a tiled export wrote: nothing at all for a project without devices.
struct TiledWriteResult {
  bool written = false;
  int pages = 0;
};

struct PdfExportSteps {
  // The options dialog, preset with the canvas theme as design; none when cancelled.
  std::function<std::optional<PdfExportOptions>(bool canvas_dark, bool tiled_available)> ask_options;
  // The print preview; true to go on, with `legend` set. Without one the legend is printed.
  std::function<bool(PdfExportOptions&)> preview;
  // The tiled document; without one the options dialog offers no tiled print.
  std::function<Result<TiledWriteResult>(const std::string& path, const PdfExportOptions&)> write_tiled;
};

struct PdfExportPorts {
  FileChooser& files;
  MessageBoxes& boxes;
  StatusLine& status;
};

struct PdfExportContext {
  const Document& doc;
  const Geometry& geo;
  std::optional<std::string> file_path;  // the project file, for the title
  bool canvas_dark = true;
  std::function<Result<std::string>()> project_dir;  // creates the folder
  std::string suggested_name;                        // "<customer>.pdf"
};

// Runs the whole command; reports everything itself and throws nothing.
void export_pdf(const PdfExportContext& ctx, const PdfExportSteps& steps, PdfExportPorts ports);

}  // namespace kolvera::pdf

#pragma once
// The single-page PDF document: the whole diagram fitted onto one landscape A3 or A4 page with title,
// customer block and legend box, followed by the device list and the cable list pages.
//
// Reads the document and the geometry (card sizes and the cable routes of the one routing function),
// never changes them. Page units are points, y upwards (pdf/canvas.h).
#include <string>
#include <vector>

#include "common/result.h"
#include "geometry/geometry.h"
#include "model/document.h"
#include "pdf/canvas.h"

namespace kolvera::pdf {

struct SinglePageOptions {
  std::string pageformat = "A3";  // "A3", anything else is A4
  bool show_legend = true;
  bool dark_mode = true;  // the caller resolves "no choice" to the canvas theme
  std::string file_path;  // the project file; empty when never saved (title "Kolvera")
};

// The fit of the diagram on page 1: world point (x, y) lands at page point (tx(x), ty(y)).
struct SinglePageFit {
  PageSize page;
  double margin = 0;
  double min_x = 0, min_y = 0, max_x = 0, max_y = 0;  // the padded extent, world units
  double scale = 1;                                   // page points per world unit
  double cx_off = 0, cy_off = 0;                      // centring offsets, points
  double tx(double x) const { return margin + cx_off + (x - min_x) * scale; }
  double ty(double y) const { return page.h - margin - mm(24) - cy_off - (y - min_y) * scale; }
};
// Needs at least one device.
SinglePageFit single_page_fit(const Document& doc, const Geometry& geo, PageSize page, bool show_legend);

// The devices in device-list order: by building, then name, compared by code point; stable.
std::vector<const Node*> device_list_order(const Document& doc);

// The title of page 1: the project file's name with every ".kvx" removed; "Kolvera" without a file.
std::string single_page_title(const std::string& file_path);

// The caption of a cable on page 1: type code, connectors ("LC↔SC", "LC" when both are alike),
// label, length with "m", "(info)", joined by two blanks.
std::string single_page_cable_caption(const Connection& conn);

// Page 1 on a fresh canvas: background, customer block and, when the project has devices, title,
// legend, cables, notes, pictures and device cards. Returns whether list pages should follow (there
// are devices).
bool draw_diagram_page(Canvas& c, const Document& doc, const Geometry& geo, const SinglePageOptions& opt);
// The device list and the cable list, on pages after page 1.
void draw_list_pages(Canvas& c, const Document& doc, const SinglePageOptions& opt);

// Draws the whole document on a fresh canvas. A project without devices gives one page with the
// background and the customer block only.
void draw_single_page(Canvas& c, const Document& doc, const Geometry& geo, const SinglePageOptions& opt);

// Draws and writes the document atomically; an error names what failed and leaves any old file as it was.
Status render_single_page(const std::string& path, const Document& doc, const Geometry& geo,
                          const SinglePageOptions& opt);

}  // namespace kolvera::pdf

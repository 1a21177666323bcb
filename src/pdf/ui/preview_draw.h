#pragma once
// What the print preview shows, built as a display list in canvas pixels (y down) so the layout runs
// and is checked without a window: the single page with its mini diagram and legend box, or the tile
// grid of the tiled document with each tile's schematic share, its label and the page count.
//
// The tile grid is the tiled document's own (pdf/tile_grid.h): the preview counts and places exactly the
// pages that are written.
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "geometry/geometry.h"
#include "model/document.h"
#include "pdf/export_command.h"
#include "pdf/tile_grid.h"
#include "view/display_list.h"
#include "view/text_layout.h"

namespace kolvera::pdf {

// The preview shows a PdfExportOptions and writes only its `legend`.

struct PixelBox {
  double x = 0, y = 0, w = 0, h = 0;
};

// The canvas size the preview lays out for: a size of 0 stands for the first layout's 660 × 420.
struct CanvasPixels {
  double w = 0, h = 0;
  static CanvasPixels of(double reported_w, double reported_h) {
    return {reported_w > 0 ? reported_w : 660, reported_h > 0 ? reported_h : 420};
  }
};

// Width / height of the landscape format.
double page_ratio(const std::string& fmt);

// The single page fitted into the canvas: 16 px around it and 20 px below for its captions.
PixelBox single_page_box(CanvasPixels c, double ratio);

// The tile grid on the canvas. With the legend one column more is laid out and left for the legend
// page box.
struct PreviewGridLayout {
  long long n_cols = 1, n_rows = 1;
  long long display_cols = 1;
  double page_pw = 0, page_ph = 0;
  double gap = 5;
  double sx = 0, sy = 0;
  long long n_diagram_pages() const { return n_cols * n_rows; }
  PixelBox tile(long long row, long long col) const {
    return {sx + static_cast<double>(col) * (page_pw + gap), sy + static_cast<double>(row) * (page_ph + gap),
            page_pw, page_ph};
  }
  PixelBox legend_box() const { return tile(0, n_cols); }
};
PreviewGridLayout preview_grid_layout(CanvasPixels c, double ratio, long long n_cols, long long n_rows,
                                      bool legend);

// Texts of the window and the canvas.
std::string preview_window_title(const PdfExportOptions& o);
std::string preview_header(const PdfExportOptions& o);
std::string preview_info_line(const PdfExportOptions& o);
std::string tile_label(long long row, long long col);  // "Z2/S3"
std::string tile_summary(long long n_rows, long long n_cols, bool legend);

// Decoded placed pictures, kept for the life of one preview (the model cannot change meanwhile).
class PreviewPictures {
 public:
  // Null when the picture's data is no picture.
  const QImage& get(const CanvasImage& image);

 private:
  std::unordered_map<std::int64_t, QImage> by_id_;
};

// Everything the preview canvas shows for its size. The legend switch is `show_legend`.
struct PreviewScene {
  const Document& doc;
  const Geometry& geo;
  const PdfExportOptions& options;
  bool show_legend = false;
  TextLayouter& texts;
  PreviewPictures& pictures;
};
// Items [begin, end) of the list, drawn cut to `box`: a tile's part of the diagram.
struct PreviewClip {
  std::size_t begin = 0, end = 0;
  PixelBox box;
};
// The tiles' parts go to `clips` in list order; a painter that cuts nothing shows each tile's part
// reaching into its neighbours.
void draw_preview(DisplayList& out, const PreviewScene& scene, CanvasPixels canvas,
                  std::vector<PreviewClip>* clips = nullptr);

// The small legend box: title, three cable types, a rule, three device states; rows follow its size.
void draw_legend_thumbnail(DisplayList& out, TextLayouter& texts, double bx, double by, double bw, double bh,
                           bool dark);

}  // namespace kolvera::pdf

#pragma once
// The PDF canvas every PDF document of the program draws on: a thin layer over libharu.
//
// Coordinates are PDF points (1/72 inch) from the bottom-left corner of the current page, y upwards.
// Colours are Rgb fractions (pdf/colour.h turns colour texts into them).
//
// What it guarantees, whatever a document does:
// - Page sizes are taken exactly as given (mm() converts millimetres; nothing is rounded).
// - Every filled shape uses the non-zero winding rule: fill "f", fill and stroke "B", stroke "S",
//   neither "n"; a clip is "W n". The even-odd operators are never written.
// - Numbers in content streams never depend on the locale (written by the canvas itself: positions
//   with two decimals, colours, widths and sizes with four).
// - Text is UTF-8. The text font's WinAnsi encoding carries what it can; Symbol and ZapfDingbats carry
//   the rest they hold (↔, Greek, ✓, …); anything else is drawn as one replacement glyph
//   (pdf/text_encoding.h). Widths are measured from the fonts' metrics over all runs.
// - Shapes, lines, texts and images lying wholly outside the page (beyond CULL_MARGIN) are left out, and
//   what reaches far past the page is cut to it, so no number grows beyond what PDF readers take
//   (±32767) and a far-out point never bends a visible line.
// - Pictures are decoded with an allocation limit and embedded once per document, keyed by their data;
//   transparency becomes a soft mask (PDF 1.4). A picture that cannot be decoded or embedded is left
//   out and libharu's error state reset, so the rest of the document is still written.
// - Content streams are Flate-compressed as they are drawn and wait, finished, in a temporary file beside
//   the target (or in TMPDIR), so memory holds the page being drawn, not the document; bytes() hands the
//   file over in one string, without a second copy.
// - save() writes atomically, straight from that temporary file into the target's: memory stays the same
//   whatever the file's size. A failed write keeps the old file and returns the chosen file and the
//   system's reason.
//
// Not thread-safe; one Canvas per document and call. Drawing state (colours, line width, dash, font)
// persists across calls like a PDF graphics state, but begin_page() starts every page from defaults.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <QImage>

#include "common/errors.h"
#include "common/result.h"
#include "pdf/colour.h"
#include "pdf/text_encoding.h"

namespace kolvera::pdf {

namespace detail {
class ContentDeflater;
}

inline constexpr double MM = 72.0 / 25.4;
constexpr double mm(double v) {
  return v * MM;
}

struct PageSize {
  double w = 0, h = 0;  // points
};
// Landscape A3 (420 × 297 mm) for "A3", landscape A4 (297 × 210 mm) for every other text.
PageSize landscape_page(std::string_view format);

enum class Font { Helvetica, HelveticaBold, HelveticaOblique };

// The path-painting operator for stroke, fill and fill rule (non-zero when `nonzero`).
std::string_view path_operator(bool stroke, bool fill, bool nonzero);

// A page the PDF library could not add. Its message, in the interface's language, names the page and the
// canvas's target file; a writer returns it as its error, the target untouched.
class PageError : public LocatedError {
 public:
  explicit PageError(const std::string& message, std::source_location where = std::source_location::current())
      : LocatedError(message, where) {}
};

class Canvas {
 public:
  // Shapes farther than this outside the page are not written.
  static constexpr double CULL_MARGIN = 200.0;

  // `target`: the file the document is meant for; its finished pages wait beside it. Without one they wait
  // in the system's temporary folder. Throws LocatedError when libharu cannot start.
  explicit Canvas(const std::string& target = {});
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  // Starts a new page of the given size; the previous page is finished. Throws PageError when libharu
  // cannot add it.
  void begin_page(PageSize size);

  // A drawing made once and shown on many pages (a form XObject), written into the file once. `draw`
  // paints it with this canvas in the coordinates of a page of size `space`, starting from the default
  // drawing state; only paths, lines and colours (texts and pictures are left out). May be made before
  // the first page; the current page's drawing state is kept.
  using Form = void*;
  Form make_form(PageSize space, const std::function<void()>& draw);
  // Shows the form on the current page, at the place it was drawn.
  void place_form(Form form);
  int page_count() const { return page_count_; }
  PageSize page_size() const { return size_; }

  void save_state();
  void restore_state();

  void set_fill(Rgb c);
  void set_stroke(Rgb c);
  void set_line_width(double w);
  // Dash and gap lengths in points, phase 0; empty (or all zero) for a solid line.
  void set_dash(const std::vector<double>& pattern);
  void set_solid() { set_dash({}); }

  // Path building; paint() or clip() ends the path.
  void move_to(double x, double y);
  void line_to(double x, double y);
  void curve_to(double x1, double y1, double x2, double y2, double x3, double y3);
  void close_path();
  void rect_path(double x, double y, double w, double h);
  // Corners of radius r (clamped to half the shorter side) from cubic Béziers.
  void round_rect_path(double x, double y, double w, double h, double r);
  void circle_path(double cx, double cy, double r);
  // An arc of radius r around (cx, cy) from start_deg through extent_deg (counter-clockwise for
  // positive extents, 0° pointing right), as Béziers of at most 90° each. With `move` the arc starts
  // a new subpath, otherwise it is joined to the current point with a line.
  void arc_path(double cx, double cy, double r, double start_deg, double extent_deg, bool move = true);
  // The same on the ellipse with radii rx and ry.
  void arc_path(double cx, double cy, double rx, double ry, double start_deg, double extent_deg, bool move);
  void paint(bool stroke, bool fill);
  // Intersects the clip with the current path (non-zero rule) and ends the path.
  void clip();

  // One-call shapes.
  void line(double x1, double y1, double x2, double y2);
  void rect(double x, double y, double w, double h, bool fill, bool stroke);
  void round_rect(double x, double y, double w, double h, double r, bool fill, bool stroke);
  void circle(double cx, double cy, double r, bool fill, bool stroke);

  // Text in the fill colour, baseline at y.
  void set_font(Font f, double size);
  Font font() const { return font_; }
  double font_size() const { return font_size_; }
  void draw_string(double x, double y, std::string_view text);
  void draw_right_string(double x_right, double y, std::string_view text);
  void draw_centred_string(double x_centre, double y, std::string_view text);
  // Width in points of a text as draw_string would set it.
  double string_width(std::string_view text, Font f, double size);
  double string_width(std::string_view text) { return string_width(text, font_, font_size_); }

  // Draws a picture given as Base64 text of an image file (any format QImageReader reads) stretched
  // over (x, y, w, h), lower-left corner (x, y). False, and nothing drawn, when it cannot be decoded.
  bool draw_image_b64(std::string_view b64, double x, double y, double w, double h);
  // The same for an image already decoded; `key` identifies it for embedding once (empty: no reuse).
  bool draw_image(const QImage& image, std::string_view key, double x, double y, double w, double h);
  // Number of image objects embedded so far (soft masks not counted).
  int embedded_images() const { return static_cast<int>(embedded_); }

  // The document as PDF bytes, the current page ended; an error when libharu failed while drawing.
  Result<std::string> bytes();
  // Writes the same bytes to `path` atomically, without holding them.
  Status save(const std::string& path);

 private:
  struct Doc;
  struct PathOp {
    enum Kind : std::uint8_t { Move, Line, Curve, Close, Rect } kind;
    double v[6];
  };
  struct ImageEntry {
    void* image = nullptr;  // HPDF_Image; null: could not be embedded
  };

  void need_page() const;
  // Ends the current page and says whether the document can be written; errors name `shown`.
  Status ready(const std::string& shown);
  // Hands the finished document to `sink` (an HPDF_Stream writing where the caller wants).
  Status assemble(void* sink, const std::string& shown);
  void flush_content();  // hands ops_ to the content stream being drawn
  void finish_page();
  void apply_state();
  void* hpdf_font(Face face, Font text_font);
  void draw_runs(double x, double y, const std::vector<GlyphRun>& runs, double width);
  double runs_width(const std::vector<GlyphRun>& runs, Font f, double size);
  const std::vector<GlyphRun>& runs_of(std::string_view text);  // valid until the next call
  bool path_visible(double& x1, double& y1, double& x2, double& y2) const;
  void emit_path(bool clamp);
  void emit_clipped_lines();
  void* embed(const QImage& image);
  bool place_image(void* image, double x, double y, double w, double h);

  std::string target_;
  std::unique_ptr<Doc> doc_;
  void* page_ = nullptr;  // HPDF_Page
  PageSize size_;
  int page_count_ = 0;
  std::vector<PathOp> path_;
  std::string ops_;  // content of the current page (or form) not yet handed on
  bool in_form_ = false;
  detail::ContentDeflater* form_content_ = nullptr;  // while a form is drawn
  std::vector<GlyphRun> runs_;
  Font font_ = Font::Helvetica;
  double font_size_ = 10;
  bool font_set_on_page_ = false;
  std::unordered_map<std::string, ImageEntry> images_by_key_;
  std::unordered_map<std::string, ImageEntry> images_by_pixels_;
  std::size_t embedded_ = 0;
};

}  // namespace kolvera::pdf

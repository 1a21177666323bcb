#pragma once
// What the parts of the PDF canvas share (canvas.cpp: state, paths, text; canvas_images.cpp: pictures;
// canvas_output.cpp: pages, content streams, forms and the finished document). Not for other users.
#include <hpdf.h>
#include <hpdf_doc.h>
#include <hpdf_objects.h>
#include <hpdf_pages.h>
#include <hpdf_streams.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pdf/canvas.h"

namespace kolvera::pdf::detail {

// Numbers libharu writes are clamped to ±32767; keep well inside.
inline constexpr double SAFE_LIMIT = 30000.0;
// Content is handed on in pieces of about this size.
inline constexpr std::size_t FLUSH_BYTES = 256 * 1024;
inline constexpr long long MAX_SOURCE_PIXELS = 64LL * 1024 * 1024;

inline HPDF_Page P(void* p) {
  return static_cast<HPDF_Page>(p);
}

struct Box {
  double x1, y1, x2, y2;
  bool intersects(const Box& o) const { return x1 <= o.x2 && o.x1 <= x2 && y1 <= o.y2 && o.y1 <= y2; }
  bool inside(double limit) const { return x1 >= -limit && y1 >= -limit && x2 <= limit && y2 <= limit; }
};

std::string hex_code(unsigned long code);
// PDF numbers: fixed notation with at most four decimals, never the locale's decimal sign. Positions and
// lengths get two decimals (1/100 point); colours four.
void put_num(std::string& out, double v, int decimals = 2);
void put_nums(std::string& out, std::initializer_list<double> vs, std::string_view op, int decimals = 2);

// Finished content streams, compressed, wait in one unnamed temporary file until the document is
// assembled; libharu reads each back through a stream of its own. Memory then holds the page being
// drawn, not the document. Without a temporary file they stay in memory. Every write and read is
// checked; the first failure's errno is kept for the error the document then fails with.
class ContentSpill {
 public:
  // The file lies in `dir` (beside the document's target), or in the system's temporary folder (TMPDIR)
  // when `dir` is empty or takes no file.
  explicit ContentSpill(const std::string& dir = {});
  ~ContentSpill();
  ContentSpill(const ContentSpill&) = delete;
  ContentSpill& operator=(const ContentSpill&) = delete;

  bool available() const { return fd_ >= 0 && error_ == 0; }
  bool failed() const { return error_ != 0; }
  int error() const { return error_; }
  std::uint64_t end() const { return end_; }
  void write(const unsigned char* data, std::size_t size);
  // A read stream of libharu over [start, start + size) of the file; it lives as long as this spill.
  HPDF_Stream reader(HPDF_MMgr mmgr, std::uint64_t start, std::uint64_t size);

  struct Span {
    ContentSpill* spill;
    std::uint64_t start, size, pos;
  };

 private:
  void note(int error);

  int fd_ = -1;
  int error_ = 0;
  std::uint64_t end_ = 0;
  std::vector<std::unique_ptr<Span>> spans_;
  friend HPDF_STATUS spill_read(HPDF_Stream, HPDF_BYTE*, HPDF_UINT*);
};

// Compresses one content stream (a page's or a form's) as it is written: the stream object holds only
// the compressed bytes, so a document of thousands of pages keeps a fraction of its drawing in memory.
// libharu would compress only while assembling the file, keeping every page uncompressed until then.
class ContentDeflater {
 public:
  explicit ContentDeflater(ContentSpill* spill = nullptr);
  ~ContentDeflater();
  ContentDeflater(const ContentDeflater&) = delete;
  ContentDeflater& operator=(const ContentDeflater&) = delete;

  // Starts on the stream of `content` (a stream dictionary) and marks it as Flate-encoded.
  void start(HPDF_Dict content);
  void write(std::string_view bytes);
  // Ends the stream; nothing more is written to it. With a spill, its bytes move there and the
  // dictionary reads them back from it.
  void finish();
  bool active() const { return content_ != nullptr; }

 private:
  void drain(int flush);
  void send(const unsigned char* data, std::size_t size);

  z_stream z_{};
  bool ready_ = false;
  HPDF_Dict content_ = nullptr;
  ContentSpill* spill_;
  bool spilling_ = false;
  std::uint64_t spill_start_ = 0;
  std::vector<unsigned char> out_;
};

}  // namespace kolvera::pdf::detail

namespace kolvera::pdf {

struct Canvas::Doc {
  HPDF_Doc pdf = nullptr;
  HPDF_STATUS error = HPDF_OK;
  HPDF_STATUS detail = 0;
  HPDF_Font fonts[5] = {};     // Helvetica, -Bold, -Oblique, Symbol, ZapfDingbats
  double widths[5][256] = {};  // glyph widths in 1/1000 em, by font and code
  bool widths_known[5] = {};

  // Drawing state as last written to the page, so unchanged settings are not repeated.
  struct State {
    Rgb fill{0, 0, 0}, stroke{0, 0, 0};
    double line_width = 1;
    std::vector<double> dash;
    const char* tf_name = nullptr;  // font resource and size of the text state
    double tf_size = 0;
  };
  // A state that matches nothing, so every setting is written: a form inherits whatever the page had.
  static State unknown_state() {
    State s;
    s.fill = s.stroke = Rgb{-1, -1, -1};
    s.line_width = -1;
    s.dash = {-1};
    return s;
  }
  State want, have;
  std::vector<std::pair<State, State>> stack;

  explicit Doc(const std::string& spool_dir) : spill(spool_dir) {}

  detail::ContentSpill spill;
  detail::ContentDeflater page_content{&spill};  // the current page's content stream

  static void on_error(HPDF_STATUS error_no, HPDF_STATUS detail_no, void* user_data) {
    auto* d = static_cast<Doc*>(user_data);
    if (d->error == HPDF_OK) {
      d->error = error_no;
      d->detail = detail_no;
    }
  }
  // Forgets an error that only cost one picture, so the rest of the document is still written.
  void reset_error() {
    HPDF_ResetError(pdf);
    error = HPDF_OK;
    detail = 0;
  }
  ~Doc() {
    if (pdf) HPDF_Free(pdf);
  }
};

}  // namespace kolvera::pdf

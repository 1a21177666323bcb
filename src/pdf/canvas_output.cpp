// The PDF canvas: the document, its pages and their compressed content streams, forms, and the
// finished file.
#include "pdf/canvas.h"

#include <algorithm>
#include <cstring>

#include "common/errors.h"
#include "common/files.h"
#include "pdf/canvas_internal.h"

namespace kolvera::pdf {

using namespace detail;

namespace {

// Fast compression: content streams are mostly numbers and operators, and the first level already
// takes most of the gain at a fraction of the time of the higher ones.
constexpr int DEFLATE_LEVEL = 1;

HPDF_STATUS write_flate_filter(HPDF_Dict, HPDF_Stream stream) {
  return HPDF_Stream_WriteStr(stream, "/Filter /FlateDecode\012");
}

// libharu's output goes straight into one string instead of its chunked memory stream, which would be
// copied into a string once more afterwards.
HPDF_STATUS append_to_string(HPDF_Stream stream, const HPDF_BYTE* ptr, HPDF_UINT size) {
  static_cast<std::string*>(stream->attr)->append(reinterpret_cast<const char*>(ptr), size);
  return HPDF_OK;
}

}  // namespace

namespace detail {

HPDF_STATUS spill_read(HPDF_Stream stream, HPDF_BYTE* ptr, HPDF_UINT* size) {
  auto* span = static_cast<ContentSpill::Span*>(stream->attr);
  const std::uint64_t left = span->size - span->pos;
  const auto want = static_cast<std::uint64_t>(*size);
  const std::size_t n = static_cast<std::size_t>(std::min(left, want));
  std::FILE* f = span->spill->file_;
  if (n > 0 && (std::fseek(f, static_cast<long>(span->start + span->pos), SEEK_SET) != 0 ||
                std::fread(ptr, 1, n, f) != n)) {
    *size = 0;
    return HPDF_SetError(stream->error, HPDF_FILE_IO_ERROR, 0);
  }
  span->pos += n;
  *size = static_cast<HPDF_UINT>(n);
  return span->pos == span->size ? HPDF_STREAM_EOF : HPDF_OK;
}

namespace {

HPDF_STATUS spill_seek(HPDF_Stream stream, HPDF_INT pos, HPDF_WhenceMode mode) {
  auto* span = static_cast<ContentSpill::Span*>(stream->attr);
  const std::int64_t base = mode == HPDF_SEEK_CUR   ? static_cast<std::int64_t>(span->pos)
                            : mode == HPDF_SEEK_END ? static_cast<std::int64_t>(span->size)
                                                    : 0;
  const std::int64_t to = base + pos;
  if (to < 0 || to > static_cast<std::int64_t>(span->size)) return HPDF_SetError(stream->error, HPDF_STREAM_EOF, 0);
  span->pos = static_cast<std::uint64_t>(to);
  return HPDF_OK;
}

HPDF_INT32 spill_tell(HPDF_Stream stream) {
  return static_cast<HPDF_INT32>(static_cast<ContentSpill::Span*>(stream->attr)->pos);
}

HPDF_UINT32 spill_size(HPDF_Stream stream) {
  return static_cast<HPDF_UINT32>(static_cast<ContentSpill::Span*>(stream->attr)->size);
}

}  // namespace

ContentSpill::ContentSpill() : file_(std::tmpfile()) {}

ContentSpill::~ContentSpill() {
  if (file_) std::fclose(file_);
}

void ContentSpill::write(const unsigned char* data, std::size_t size) {
  if (!available() || size == 0) return;
  if (std::fseek(file_, static_cast<long>(end_), SEEK_SET) != 0 || std::fwrite(data, 1, size, file_) != size) {
    failed_ = true;
    return;
  }
  end_ += size;
}

HPDF_Stream ContentSpill::reader(HPDF_MMgr mmgr, std::uint64_t start, std::uint64_t size) {
  spans_.push_back(std::make_unique<Span>(Span{this, start, size, 0}));
  HPDF_Stream s = HPDF_CallbackReader_New(mmgr, spill_read, spill_seek, spill_tell, spill_size, spans_.back().get());
  if (s) s->size = static_cast<HPDF_UINT>(size);
  return s;
}

ContentDeflater::ContentDeflater(ContentSpill* spill) : spill_(spill), out_(64 * 1024) {}

ContentDeflater::~ContentDeflater() {
  if (ready_) deflateEnd(&z_);
}

void ContentDeflater::start(HPDF_Dict content) {
  if (!ready_) {
    if (deflateInit(&z_, DEFLATE_LEVEL) != Z_OK) throw LocatedError("The PDF compression could not be started.");
    ready_ = true;
  } else {
    deflateReset(&z_);
  }
  content_ = content;
  // The bytes are compressed already: libharu copies them as they are and the dictionary says how to
  // read them.
  content_->filter = HPDF_STREAM_FILTER_NONE;
  content_->write_fn = write_flate_filter;
  spilling_ = spill_ && spill_->available();
  spill_start_ = spilling_ ? spill_->end() : 0;
}

void ContentDeflater::send(const unsigned char* data, std::size_t size) {
  if (spilling_) spill_->write(data, size);
  else HPDF_Stream_Write(content_->stream, data, static_cast<HPDF_UINT>(size));
}

void ContentDeflater::drain(int flush) {
  do {
    z_.next_out = out_.data();
    z_.avail_out = static_cast<uInt>(out_.size());
    deflate(&z_, flush);
    const std::size_t have = out_.size() - z_.avail_out;
    if (have) send(out_.data(), have);
  } while (z_.avail_out == 0);
}

void ContentDeflater::write(std::string_view bytes) {
  if (!content_ || bytes.empty()) return;
  z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z_.avail_in = static_cast<uInt>(bytes.size());
  drain(Z_NO_FLUSH);
}

void ContentDeflater::finish() {
  if (!content_) return;
  z_.next_in = nullptr;
  z_.avail_in = 0;
  drain(Z_FINISH);
  if (spilling_ && !spill_->failed()) {
    HPDF_Stream reader = spill_->reader(content_->mmgr, spill_start_, spill_->end() - spill_start_);
    if (reader) {
      HPDF_Stream old = content_->stream;
      content_->stream = reader;
      HPDF_Stream_Free(old);
    }
  }
  content_ = nullptr;
}

}  // namespace detail

Canvas::Canvas() : doc_(std::make_unique<Doc>()) {
  doc_->pdf = HPDF_New(&Doc::on_error, doc_.get());
  if (!doc_->pdf) throw LocatedError("The PDF library could not be started.");
  // Pictures are compressed by libharu, content streams by the canvas as they are written
  // (`qpdf --qdf` shows them as text).
  HPDF_SetCompressionMode(doc_->pdf, HPDF_COMP_IMAGE);
}

Canvas::~Canvas() = default;

void Canvas::need_page() const {
  if (!page_ && !in_form_) throw LocatedError("PDF drawing before the first page.");
}

// libharu's own operators clear a 512-byte buffer byte by byte for every call; the content is therefore
// written here and handed on in pieces.
void Canvas::flush_content() {
  if (ops_.empty()) return;
  if (ops_.capacity() < FLUSH_BYTES) ops_.reserve(FLUSH_BYTES);
  (in_form_ ? *form_content_ : doc_->page_content).write(ops_);
  ops_.clear();
}

void Canvas::finish_page() {
  if (!page_) return;
  flush_content();
  doc_->page_content.finish();
  auto attr = static_cast<HPDF_PageAttr>(P(page_)->attr);
  attr->stream = attr->contents->stream;  // the stream may have moved to the temporary file
}

void Canvas::begin_page(PageSize size) {
  if (in_form_) throw LocatedError("A PDF page cannot begin inside a form.");
  finish_page();
  page_ = HPDF_AddPage(doc_->pdf);
  if (!page_) throw LocatedError("The PDF library could not add a page.");
  size_ = size;
  HPDF_Page_SetWidth(P(page_), static_cast<HPDF_REAL>(size.w));
  HPDF_Page_SetHeight(P(page_), static_cast<HPDF_REAL>(size.h));
  doc_->page_content.start(static_cast<HPDF_PageAttr>(P(page_)->attr)->contents);
  ++page_count_;
  doc_->want = doc_->have = Doc::State{};
  doc_->stack.clear();
  path_.clear();
  font_set_on_page_ = false;
}

// ---- forms

Canvas::Form Canvas::make_form(PageSize space, const std::function<void()>& draw) {
  if (in_form_) throw LocatedError("PDF forms do not nest.");
  HPDF_MMgr mmgr = doc_->pdf->mmgr;
  HPDF_Dict form = HPDF_DictStream_New(mmgr, doc_->pdf->xref);
  if (!form) throw LocatedError("The PDF library could not add a form.");
  HPDF_Dict_AddName(form, "Type", "XObject");
  HPDF_Dict_AddName(form, "Subtype", "Form");
  HPDF_Dict_Add(form, "BBox",
                HPDF_Box_Array_New(mmgr, HPDF_Box{0, 0, static_cast<HPDF_REAL>(space.w), static_cast<HPDF_REAL>(space.h)}));
  HPDF_Dict_Add(form, "Resources", HPDF_Dict_New(mmgr));

  // The page's own content and drawing state wait while the form is drawn.
  flush_content();
  const PageSize page_size = size_;
  Doc::State want = doc_->want, have = doc_->have;
  auto stack = std::move(doc_->stack);
  auto path = std::move(path_);
  ContentDeflater content;
  content.start(form);
  form_content_ = &content;
  in_form_ = true;
  size_ = space;
  doc_->want = Doc::State{};
  doc_->have = Doc::unknown_state();
  doc_->stack.clear();
  path_.clear();
  auto done = [&] {
    flush_content();
    content.finish();
    in_form_ = false;
    form_content_ = nullptr;
    size_ = page_size;
    doc_->want = want;
    doc_->have = have;
    doc_->stack = std::move(stack);
    path_ = std::move(path);
  };
  try {
    draw();
    while (!doc_->stack.empty()) restore_state();
  } catch (...) {
    ops_.clear();
    done();
    throw;
  }
  done();
  return form;
}

void Canvas::place_form(Form form) {
  need_page();
  if (!form || in_form_) return;
  apply_state();
  const char* name = HPDF_Page_GetXObjectName(P(page_), static_cast<HPDF_XObject>(form));
  if (!name) {
    doc_->reset_error();
    return;
  }
  ops_ += "q\n/";
  ops_ += name;
  ops_ += " Do\nQ\n";
}

// ---- output

Result<std::string> Canvas::bytes() {
  if (in_form_) return Error{"The PDF document is still drawing a form."};
  finish_page();
  if (doc_->error != HPDF_OK)
    return Error{"The PDF library reported error " + hex_code(doc_->error) + " (detail " +
                 std::to_string(doc_->detail) + ")."};
  if (page_count_ == 0) return Error{"The PDF document has no page."};
  if (doc_->spill.failed()) return Error{"The PDF pages could not be kept in a temporary file."};
  std::string out;
  // The pages' content and a little for every object: one allocation instead of a string that doubles.
  out.reserve(doc_->spill.end() + 64 * 1024 + static_cast<std::size_t>(page_count_) * 512);
  HPDF_Stream sink = HPDF_CallbackWriter_New(doc_->pdf->mmgr, append_to_string, &out);
  if (!sink) return Error{"The PDF library could not assemble the document."};
  // HPDF_SaveToStream writes into the document's stream, whatever kind it is; only a memory stream would
  // be emptied first.
  HPDF_Stream own = doc_->pdf->stream;
  doc_->pdf->stream = sink;
  const HPDF_STATUS st = HPDF_SaveToStream(doc_->pdf);
  doc_->pdf->stream = own;
  HPDF_Stream_Free(sink);
  if (st != HPDF_OK || doc_->error != HPDF_OK) {
    const HPDF_STATUS e = doc_->error != HPDF_OK ? doc_->error : st;
    doc_->reset_error();
    return Error{"The PDF library could not assemble the document (error " + hex_code(e) + ")."};
  }
  return out;
}

Status Canvas::save(const std::string& path) {
  auto data = bytes();
  if (!data) return Status::failure(data.error());
  return write_file_atomic(path, *data);
}

}  // namespace kolvera::pdf

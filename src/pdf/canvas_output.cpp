// The PDF canvas: the document, its pages and their compressed content streams, forms, and the
// finished file.
#include "pdf/canvas.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include "common/errors.h"
#include "common/files.h"
#include "common/texts.h"
#include "pdf/canvas_internal.h"

namespace kolvera::pdf {

using namespace detail;

namespace {

// Fast compression: content streams are mostly numbers and operators, and the first level already
// takes most of the gain at a fraction of the time of the higher ones.
constexpr int DEFLATE_LEVEL = 1;

// libharu hangs every page into one flat Pages node, whose Kids array takes at most 32,767 (8,191 in
// older versions) entries. Beyond this many pages the root takes further Pages nodes of as many pages
// each instead, beside the first pages: documents up to this size stay as they were, and the tree holds
// some 33 million pages even with the older limit.
constexpr HPDF_UINT PAGES_PER_NODE = 4096;

HPDF_STATUS write_flate_filter(HPDF_Dict, HPDF_Stream stream) {
  return HPDF_Stream_WriteStr(stream, "/Filter /FlateDecode\012");
}

// libharu's output goes straight into one string instead of its chunked memory stream, which would be
// copied into a string once more afterwards.
HPDF_STATUS append_to_string(HPDF_Stream stream, const HPDF_BYTE* ptr, HPDF_UINT size) {
  static_cast<std::string*>(stream->attr)->append(reinterpret_cast<const char*>(ptr), size);
  return HPDF_OK;
}

// libharu's output on its way into the target's temporary file, in blocks: libharu writes a few bytes
// at a time.
struct FileSink {
  static constexpr std::size_t BLOCK = 1 << 20;
  QSaveFile* file;
  std::string block;
  std::string why;  // the reason of a failed write
  bool flush() {
    if (block.empty() || !why.empty()) return why.empty();
    const bool ok = write_all(*file, block, why);
    block.clear();
    return ok;
  }
};

HPDF_STATUS append_to_file(HPDF_Stream stream, const HPDF_BYTE* ptr, HPDF_UINT size) {
  auto* sink = static_cast<FileSink*>(stream->attr);
  sink->block.append(reinterpret_cast<const char*>(ptr), size);
  if (sink->block.size() >= FileSink::BLOCK && !sink->flush()) return HPDF_FILE_IO_ERROR;
  return HPDF_OK;
}

}  // namespace

namespace detail {

HPDF_STATUS spill_read(HPDF_Stream stream, HPDF_BYTE* ptr, HPDF_UINT* size) {
  auto* span = static_cast<ContentSpill::Span*>(stream->attr);
  const std::uint64_t left = span->size - span->pos;
  const auto want = static_cast<std::uint64_t>(*size);
  const std::size_t n = static_cast<std::size_t>(std::min(left, want));
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r =
        ::pread(span->spill->fd_, ptr + got, n - got, static_cast<off_t>(span->start + span->pos + got));
    if (r > 0) {
      got += static_cast<std::size_t>(r);
    } else if (r < 0 && errno == EINTR) {
      continue;
    } else {
      span->spill->note(r < 0 ? errno : EIO);
      *size = 0;
      return HPDF_SetError(stream->error, HPDF_FILE_IO_ERROR, 0);
    }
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
  if (to < 0 || to > static_cast<std::int64_t>(span->size))
    return HPDF_SetError(stream->error, HPDF_STREAM_EOF, 0);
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

ContentSpill::ContentSpill(const std::string& dir) : fd_(unnamed_file(dir, ".pdf-pages-")) {
  if (fd_ < 0) fd_ = unnamed_file(QDir::tempPath().toStdString(), ".pdf-pages-");
}

ContentSpill::~ContentSpill() {
  if (fd_ >= 0) ::close(fd_);
}

void ContentSpill::note(int error) {
  if (error_ == 0) error_ = error != 0 ? error : EIO;
}

void ContentSpill::write(const unsigned char* data, std::size_t size) {
  if (!available() || size == 0) return;
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pwrite(fd_, data + done, size - done, static_cast<off_t>(end_ + done));
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      note(n < 0 ? errno : ENOSPC);
      return;
    }
  }
  end_ += size;
}

HPDF_Stream ContentSpill::reader(HPDF_MMgr mmgr, std::uint64_t start, std::uint64_t size) {
  spans_.push_back(std::make_unique<Span>(Span{this, start, size, 0}));
  HPDF_Stream s =
      HPDF_CallbackReader_New(mmgr, spill_read, spill_seek, spill_tell, spill_size, spans_.back().get());
  if (s) s->size = static_cast<HPDF_UINT>(size);
  return s;
}

ContentDeflater::ContentDeflater(ContentSpill* spill) : spill_(spill), out_(64 * 1024) {}

ContentDeflater::~ContentDeflater() {
  if (ready_) deflateEnd(&z_);
}

void ContentDeflater::start(HPDF_Dict content) {
  if (!ready_) {
    if (deflateInit(&z_, DEFLATE_LEVEL) != Z_OK)
      throw LocatedError("The PDF compression could not be started.");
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
  if (spilling_)
    spill_->write(data, size);
  else
    HPDF_Stream_Write(content_->stream, data, static_cast<HPDF_UINT>(size));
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

Canvas::Canvas(const std::string& target)
    : target_(target),
      doc_(std::make_unique<Doc>(
          target.empty() ? std::string()
                         : QFileInfo(QString::fromStdString(target)).absolutePath().toStdString())) {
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
  if (page_count_ == static_cast<int>(PAGES_PER_NODE) && doc_->pdf->page_per_pages == 0) {
    // HPDF_SetPagesConfiguration would do this, but only before the first page. With the current node
    // counted full, libharu's next page starts a new Pages node in the root.
    doc_->pdf->page_per_pages = PAGES_PER_NODE;
    doc_->pdf->cur_page_num = PAGES_PER_NODE;
  }
  page_ = HPDF_AddPage(doc_->pdf);
  if (!page_) {
    const HPDF_STATUS e = doc_->error != HPDF_OK ? doc_->error : HPDF_GetError(doc_->pdf);
    // Without a target the document's kind stands for the file, as in bytes().
    throw PageError(T("pdf_page_failed", page_count_ + 1, target_.empty() ? "PDF" : target_, hex_code(e)));
  }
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
                HPDF_Box_Array_New(
                    mmgr, HPDF_Box{0, 0, static_cast<HPDF_REAL>(space.w), static_cast<HPDF_REAL>(space.h)}));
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

Status Canvas::ready(const std::string& shown) {
  if (in_form_) return Status::failure("The PDF document is still drawing a form.");
  finish_page();
  if (doc_->spill.failed())
    return Status::failure(T("pdf_spool_failed", shown, qt_error_string(doc_->spill.error()).toStdString()));
  if (doc_->error != HPDF_OK)
    return Status::failure("The PDF library reported error " + hex_code(doc_->error) + " (detail " +
                           std::to_string(doc_->detail) + ").");
  if (page_count_ == 0) return Status::failure("The PDF document has no page.");
  return Status::success();
}

Status Canvas::assemble(void* sink, const std::string& shown) {
  // HPDF_SaveToStream writes into the document's stream, whatever kind it is; only a memory stream would
  // be emptied first.
  HPDF_Stream own = doc_->pdf->stream;
  doc_->pdf->stream = static_cast<HPDF_Stream>(sink);
  const HPDF_STATUS st = HPDF_SaveToStream(doc_->pdf);
  doc_->pdf->stream = own;
  if (st == HPDF_OK && doc_->error == HPDF_OK) return Status::success();
  const HPDF_STATUS e = doc_->error != HPDF_OK ? doc_->error : st;
  doc_->reset_error();
  if (doc_->spill.failed())
    return Status::failure(T("pdf_spool_failed", shown, qt_error_string(doc_->spill.error()).toStdString()));
  return Status::failure("The PDF library could not assemble the document (error " + hex_code(e) + ").");
}

Result<std::string> Canvas::bytes() {
  // No file is chosen: the error names the document's kind instead.
  if (Status st = ready("PDF"); !st) return Error{st.error};
  std::string out;
  // The pages' content and a little for every object: one allocation instead of a string that doubles.
  out.reserve(doc_->spill.end() + 64 * 1024 + static_cast<std::size_t>(page_count_) * 512);
  HPDF_Stream sink = HPDF_CallbackWriter_New(doc_->pdf->mmgr, append_to_string, &out);
  if (!sink) return Error{"The PDF library could not assemble the document."};
  const Status st = assemble(sink, "PDF");
  HPDF_Stream_Free(sink);
  if (!st) return Error{st.error};
  return out;
}

Status Canvas::save(const std::string& path) {
  if (Status st = ready(path); !st) return st;
  const QString target = QString::fromStdString(path);
  if (QFileInfo(target).isDir()) return Status::failure("Der Pfad ist ein Ordner, keine Datei: " + path);
  QSaveFile f(target);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
    return Status::failure("Datei kann nicht geschrieben werden: " + path + " (" +
                           f.errorString().toStdString() + ")");
  FileSink out{&f, {}, {}};
  out.block.reserve(FileSink::BLOCK + 64 * 1024);
  HPDF_Stream sink = HPDF_CallbackWriter_New(doc_->pdf->mmgr, append_to_file, &out);
  if (!sink) return Status::failure("The PDF library could not assemble the document.");
  const Status st = assemble(sink, path);
  HPDF_Stream_Free(sink);
  if (!st || !out.flush()) {
    f.cancelWriting();
    return out.why.empty() ? st : Status::failure(write_failure(path, out.why));
  }
  // Space a file system promised but cannot deliver shows here, not in the writes.
  if (::fsync(f.handle()) != 0 && errno != EINVAL && errno != ENOTSUP) {
    const std::string why = qt_error_string(errno).toStdString();
    f.cancelWriting();
    return Status::failure(write_failure(path, why));
  }
  if (!f.commit()) return Status::failure(write_failure(path, f.errorString().toStdString()));
  return Status::success();
}

}  // namespace kolvera::pdf

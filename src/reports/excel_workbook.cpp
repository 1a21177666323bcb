#include "reports/excel_workbook.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <numeric>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include "common/files.h"
#include "common/text.h"
#include "common/texts.h"
#include "model/project_names.h"

namespace kolvera {
namespace {

// libxlsxwriter keeps every part of a workbook (above all the sheets) in temporary files until it packs
// them, and ignores a failed write to them: a full disk there would give a workbook with cut sheets and
// no error. It asks lxw_tmpfile() for each of those files; the definition below replaces the library's
// own, so every write to them is checked and the first failure's errno is kept for the export that runs.
struct TempFileErrors {
  int first = 0;
  void note(int e) {
    if (first == 0) first = e != 0 ? e : EIO;
  }
};
thread_local std::shared_ptr<TempFileErrors> current_temp_errors;

struct CheckedTempFile {
  int fd;
  std::shared_ptr<TempFileErrors> errors;
};

ssize_t temp_read(void* cookie, char* buf, size_t size) {
  auto* f = static_cast<CheckedTempFile*>(cookie);
  for (;;) {
    const ssize_t n = ::read(f->fd, buf, size);
    if (n >= 0) return n;
    if (errno != EINTR) {
      f->errors->note(errno);
      return -1;
    }
  }
}

// Writes all or reports an error: a short count is a failure for stdio as well.
ssize_t temp_write(void* cookie, const char* buf, size_t size) {
  auto* f = static_cast<CheckedTempFile*>(cookie);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(f->fd, buf + done, size - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      f->errors->note(n < 0 ? errno : ENOSPC);
      return 0;
    }
  }
  return static_cast<ssize_t>(size);
}

int temp_seek(void* cookie, off64_t* offset, int whence) {
  auto* f = static_cast<CheckedTempFile*>(cookie);
  const off64_t at = ::lseek64(f->fd, *offset, whence);
  if (at < 0) {
    f->errors->note(errno);
    return -1;
  }
  *offset = at;
  return 0;
}

int temp_close(void* cookie) {
  auto* f = static_cast<CheckedTempFile*>(cookie);
  const int rc = ::close(f->fd);
  if (rc != 0) f->errors->note(errno);
  delete f;
  return rc;
}

}  // namespace
}  // namespace kolvera

extern "C" FILE* lxw_tmpfile(char* tmpdir) {
  using namespace kolvera;
  std::shared_ptr<TempFileErrors> errors = current_temp_errors;
  if (!errors) errors = std::make_shared<TempFileErrors>();
  const std::string dir = tmpdir && *tmpdir ? std::string(tmpdir) : QDir::tempPath().toStdString();
  const int fd = unnamed_file(dir, ".xlsx-part-");
  if (fd < 0) {
    errors->note(errno);
    return nullptr;
  }
  auto* cookie = new CheckedTempFile{fd, errors};
  FILE* f = ::fopencookie(cookie, "w+", cookie_io_functions_t{temp_read, temp_write, temp_seek, temp_close});
  if (!f) {
    errors->note(errno);
    ::close(fd);
    delete cookie;
    return nullptr;
  }
  std::setvbuf(f, nullptr, _IOFBF, 64 * 1024);
  return f;
}

namespace kolvera {

namespace {

constexpr std::string_view kError = "Fehler";
constexpr std::string_view kFailed = "Excel Export fehlgeschlagen:\n";

bool storable(char32_t c) {
  if (c < 0x20) return c == '\t' || c == '\n' || c == '\r';
  return c != 0xFFFE && c != 0xFFFF;
}

// Reads and writers of the format take "_xHHHH_" as an escaped character; a literal one keeps its
// underscore by escaping it in turn.
bool starts_escape(std::string_view s, std::size_t i) {
  if (i + 7 > s.size() || s[i] != '_' || s[i + 1] != 'x' || s[i + 6] != '_') return false;
  for (std::size_t k = i + 2; k < i + 6; ++k)
    if (!std::isxdigit(static_cast<unsigned char>(s[k]))) return false;
  return true;
}

std::string direction_code(const std::string& richtung) {
  if (richtung == "ankommend") return "AN";
  if (richtung == "abgehend") return "AB";
  return richtung;
}

std::string io_error(const std::string& what, const std::string& path, const std::string& why) {
  return what + path + (why.empty() ? "" : " (" + why + ")");
}

}  // namespace

std::string xlsx_cell_text(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  std::size_t i = 0, n = 0;
  while (i < value.size() && n < XLSX_CELL_MAX) {
    const std::size_t start = i;
    const char32_t c = next_cp(value, i);
    if (!storable(c)) continue;
    out.append(value.substr(start, i - start));
    ++n;
  }
  return out;
}

namespace {

// The sheets' titles, devices, connections and patch assignments, in the current UI language.
std::array<std::string, 3> sheet_titles() {
  return {"Geräte", T("stats_conns"), "Patchbelegung"};
}

Status sheet_fits(const std::string& title, std::size_t data_rows, std::size_t rows_max = XLSX_ROWS_MAX) {
  if (data_rows + 1 <= rows_max) return Status::success();
  return Status::failure(T("xlsx_too_many_rows", title, data_rows + 1, rows_max));
}

}  // namespace

Status workbook_fits(const Document& doc, std::size_t rows_max) {
  std::size_t device_rows = 0, entries = 0;
  for (const Node& nd : doc.nodes) {
    device_rows += std::max<std::size_t>(1, nd.patch_entries.size());
    entries += nd.patch_entries.size();
  }
  const std::array<std::string, 3> titles = sheet_titles();
  if (Status st = sheet_fits(titles[0], device_rows, rows_max); !st) return st;
  if (Status st = sheet_fits(titles[1], doc.connections.size(), rows_max); !st) return st;
  return sheet_fits(titles[2], entries, rows_max);
}

namespace {

// Takes one data row of a sheet, in the sheet's order: one text per column, already fit for the format.
using RowSink = std::function<void(const std::vector<std::string>& cells, RowFill fill)>;

// The three sheets' titles and columns, without rows.
std::array<SheetTable, 3> sheet_heads() {
  std::array<SheetTable, 3> heads;
  std::array<std::string, 3> titles = sheet_titles();
  heads[0].title = std::move(titles[0]);
  heads[0].columns = {{"Name", 28},  {"Haus", 12},           {"Raum", 16}, {"IP-Adresse", 18},
                      {"Notiz", 30}, {T("nd_patch_pf"), 10}, {"Port", 12}, {T("nd_patch_dir"), 12},
                      {"Ziel", 22}};
  heads[1].title = std::move(titles[1]);
  heads[1].columns = {{"Von", 28},          {"Nach", 28},        {"Kabeltyp", 16},  {"Stecker Von", 12},
                      {"Stecker Nach", 12}, {"Bezeichnung", 18}, {"Länge (m)", 10}, {"Notiz", 25}};
  heads[2].title = std::move(titles[2]);
  heads[2].columns = {{"Gerät", 28}, {"Haus", 12},    {"Raum", 16}, {"Patchfeld", 10},
                      {"Port", 8},   {"Richtung", 8}, {"Ziel", 22}};
  return heads;
}

// Most cells need no change; only those that may hold something the format cannot are rebuilt.
void fit_cells(std::vector<std::string>& row) {
  auto needs_fit = [](const std::string& v) {
    if (v.size() > XLSX_CELL_MAX) return true;
    for (unsigned char ch : v)
      if (ch < 0x20 || ch == 0xEF) return true;
    return false;
  };
  for (std::string& cell : row)
    if (needs_fit(cell)) cell = xlsx_cell_text(cell);
}

// The data rows of sheet `sheet` (0 devices, 1 connections, 2 patch assignments), made one at a time so
// that a workbook can be written without holding its tables.
void sheet_rows(const Document& doc, std::size_t sheet, const RowSink& take_row) {
  const auto& nodes = doc.nodes;
  // One row, its texts reused from row to row.
  std::vector<std::string> row;
  auto send = [&](std::initializer_list<std::string_view> cells, RowFill fill) {
    row.resize(cells.size());
    std::size_t i = 0;
    for (std::string_view cell : cells) row[i++].assign(cell);
    fit_cells(row);
    take_row(row, fill);
  };
  if (sheet == 0) {
    for (const Node& nd : nodes) {
      if (nd.patch_entries.empty()) {
        send({nd.name, nd.haus, nd.raum, nd.ip, nd.info, "", "", "", ""}, RowFill::none);
        continue;
      }
      bool first = true;
      for (const PatchEntry& pe : nd.patch_entries) {
        if (first)
          send({nd.name, nd.haus, nd.raum, nd.ip, nd.info, pe.patchfeld, pe.port, pe.richtung, pe.ziel},
               RowFill::none);
        else
          send({"", "", "", "", "", pe.patchfeld, pe.port, pe.richtung, pe.ziel}, RowFill::none);
        first = false;
      }
    }
  } else if (sheet == 1) {
    auto device_name = [&](std::int64_t id) {
      const Node* nd = doc.nodes.find(id);
      return nd ? nd->name : std::to_string(id);
    };
    for (const Connection& c : doc.connections) {
      send({device_name(c.src_id), device_name(c.dst_id), c.cable_type, c.stecker_a, c.stecker_b,
            c.kabel_bezeichnung, c.meter, c.info},
           RowFill::none);
    }
  } else {
    std::vector<std::size_t> order(nodes.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      const Node& x = nodes[a];
      const Node& y = nodes[b];
      if (x.haus != y.haus) return cp_less(x.haus, y.haus);
      return cp_less(x.name, y.name);
    });
    for (std::size_t idx : order) {
      const Node& nd = nodes[idx];
      for (const PatchEntry& pe : nd.patch_entries) {
        send({nd.name, nd.haus, nd.raum, pe.patchfeld.empty() ? std::string() : "PF" + pe.patchfeld, pe.port,
              direction_code(pe.richtung), pe.ziel},
             pe.richtung == "ankommend" ? RowFill::incoming : RowFill::outgoing);
      }
    }
  }
}

std::size_t patch_entry_count(const Document& doc) {
  std::size_t n = 0;
  for (const Node& nd : doc.nodes) n += nd.patch_entries.size();
  return n;
}

}  // namespace

WorkbookTables build_workbook(const Document& doc) {
  WorkbookTables book;
  book.sheets = sheet_heads();
  book.devices = doc.nodes.size();
  book.cables = doc.connections.size();
  book.patch_entries = patch_entry_count(doc);
  book.sheets[2].rows.reserve(book.patch_entries);
  book.sheets[2].fills.reserve(book.patch_entries);
  for (std::size_t i = 0; i < book.sheets.size(); ++i) {
    SheetTable& s = book.sheets[i];
    sheet_rows(doc, i, [&](const std::vector<std::string>& cells, RowFill fill) {
      s.rows.push_back(cells);
      if (i == 2) s.fills.push_back(fill);
    });
  }
  return book;
}

namespace {

// libxlsxwriter stores a width w as trunc(round(w * 7) + 5) / 7 in 1/256 steps, the 5 pixels being Excel's
// cell padding at its default font (7 pixels per digit). Handing it the width less that padding makes the
// file hold exactly `chars`, the width a reader gets back.
double lxw_column_width(double chars) {
  constexpr double digit_px = 7.0, padding_px = 5.0;
  return chars > (digit_px + padding_px) / digit_px ? chars - padding_px / digit_px : chars;
}

// The sheets' titles and columns (`heads`, their rows unused) and where their rows come from.
struct WorkbookSource {
  const std::array<SheetTable, 3>& heads;
  std::function<void(std::size_t sheet, const RowSink& take_row)> rows;
};

// Writes one workbook file directly to `file`; the caller makes it atomic. Errors name `shown`, the file
// the user chose. The library's temporary files go to `temp_dir`.
Status write_xlsx_file(const WorkbookSource& book, const std::string& file, const std::string& shown,
                       const std::string& temp_dir) {
  auto temp_errors = std::make_shared<TempFileErrors>();
  current_temp_errors = temp_errors;
  struct Reset {
    ~Reset() { current_temp_errors.reset(); }
  } reset;
  auto temp_failure = [&] {
    return Status::failure(
        io_error("Fehler beim Schreiben von ", shown, qt_error_string(temp_errors->first).toStdString()));
  };

  std::string tmpdir = temp_dir;
  lxw_workbook_options options{};
  options.tmpdir = tmpdir.data();
  // Each row goes to the sheet's temporary file once the next one begins, as inline strings: memory holds
  // one row instead of every cell and a table of shared strings. Rows must therefore come in order.
  options.constant_memory = LXW_TRUE;
  lxw_workbook* wb = workbook_new_opt(file.c_str(), &options);
  if (!wb) return Status::failure("Arbeitsmappe kann nicht angelegt werden: " + shown);

  lxw_format* header = workbook_add_format(wb);
  format_set_bold(header);
  format_set_font_size(header, 10);
  format_set_font_color(header, 0xFFFFFF);
  format_set_pattern(header, LXW_PATTERN_SOLID);
  format_set_bg_color(header, 0x1D4ED8);
  format_set_align(header, LXW_ALIGN_CENTER);
  format_set_align(header, LXW_ALIGN_VERTICAL_CENTER);
  format_set_border(header, LXW_BORDER_THIN);
  format_set_border_color(header, 0xCCCCCC);

  auto text_format = [&](std::optional<lxw_color_t> fill) {
    lxw_format* f = workbook_add_format(wb);
    format_set_num_format(f, "@");
    format_set_border(f, LXW_BORDER_THIN);
    format_set_border_color(f, 0xCCCCCC);
    if (fill) {
      format_set_pattern(f, LXW_PATTERN_SOLID);
      format_set_bg_color(f, *fill);
    }
    return f;
  };
  lxw_format* plain = text_format(std::nullopt);
  lxw_format* incoming = text_format(0xC6EFD5);
  lxw_format* outgoing = text_format(0xFDEBD0);

  std::string escaped;
  auto cell_value = [&](const std::string& v) -> const char* {
    if (v.find("_x") == std::string::npos) return v.c_str();
    escaped.clear();
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (starts_escape(v, i))
        escaped += "_x005F_";
      else
        escaped += v[i];
    }
    return escaped.c_str();
  };

  lxw_error err = LXW_NO_ERROR;
  for (std::size_t i = 0; i < book.heads.size(); ++i) {
    const SheetTable& s = book.heads[i];
    lxw_worksheet* ws = workbook_add_worksheet(wb, s.title.c_str());
    if (!ws) {
      workbook_close(wb);
      if (temp_errors->first != 0) return temp_failure();
      return Status::failure("Blatt kann nicht angelegt werden: " + s.title);
    }
    worksheet_freeze_panes(ws, 1, 0);
    worksheet_set_row(ws, 0, 20, nullptr);
    for (std::size_t c = 0; c < s.columns.size(); ++c) {
      const auto col = static_cast<lxw_col_t>(c);
      worksheet_set_column(ws, col, col, lxw_column_width(s.columns[c].width), nullptr);
      if (err == LXW_NO_ERROR) err = worksheet_write_string(ws, 0, col, s.columns[c].header.c_str(), header);
    }
    lxw_row_t row = 0;
    book.rows(i, [&](const std::vector<std::string>& cells, RowFill fill) {
      ++row;
      lxw_format* f = fill == RowFill::none ? plain : fill == RowFill::incoming ? incoming : outgoing;
      for (std::size_t c = 0; c < cells.size() && err == LXW_NO_ERROR; ++c)
        err = worksheet_write_string(ws, row, static_cast<lxw_col_t>(c), cell_value(cells[c]), f);
    });
  }
  // The library reports a failed write only as its own code; the system's reason is still in errno.
  errno = 0;
  const lxw_error closed = workbook_close(wb);
  const int sys_error = errno;
  if (temp_errors->first != 0) return temp_failure();
  if (err != LXW_NO_ERROR) return Status::failure(lxw_strerror(err));
  if (closed != LXW_NO_ERROR) {
    const bool file_error = closed == LXW_ERROR_CREATING_XLSX_FILE || closed == LXW_ERROR_CREATING_TMPFILE ||
                            closed == LXW_ERROR_READING_TMPFILE || closed == LXW_ERROR_ZIP_FILE_OPERATION ||
                            closed == LXW_ERROR_ZIP_FILE_ADD || closed == LXW_ERROR_ZIP_CLOSE;
    const std::string why =
        file_error && sys_error != 0 ? qt_error_string(sys_error).toStdString() : lxw_strerror(closed);
    return Status::failure(io_error("Fehler beim Schreiben von ", shown, why));
  }
  return Status::success();
}

}  // namespace

namespace {

Status write_atomically(const WorkbookSource& book, const std::string& path) {
  const QString target = QString::fromStdString(path);
  const QFileInfo info(target);
  if (info.isDir()) return Status::failure("Der Pfad ist ein Ordner, keine Datei: " + path);

  // The library writes only to a named file: write a temporary one beside the target and rename it over.
  QTemporaryFile tmp(info.absolutePath() + "/." + info.fileName() + ".XXXXXX");
  if (!tmp.open()) {
    return Status::failure(
        io_error("Datei kann nicht geschrieben werden: ", path, tmp.errorString().toStdString()));
  }
  const std::string tmp_path = tmp.fileName().toStdString();
  tmp.close();
  // The library's own temporary files lie in a private folder beside the target, or in TMPDIR when none
  // can be made there.
  QTemporaryDir parts(info.absolutePath() + "/." + info.fileName() + ".parts-XXXXXX");
  std::optional<QTemporaryDir> elsewhere;
  if (!parts.isValid()) elsewhere.emplace();
  const QTemporaryDir& part_dir = elsewhere ? *elsewhere : parts;
  if (!part_dir.isValid())
    return Status::failure(
        io_error("Datei kann nicht geschrieben werden: ", path, part_dir.errorString().toStdString()));
  if (Status st = write_xlsx_file(book, tmp_path, path, part_dir.path().toStdString()); !st) return st;
  // Space a file system promised but cannot deliver shows when the file goes to the disk, not in the writes.
  {
    const int fd = ::open(tmp_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || (::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP)) {
      const std::string why = qt_error_string(errno).toStdString();
      if (fd >= 0) ::close(fd);
      return Status::failure(io_error("Fehler beim Schreiben von ", path, why));
    }
    ::close(fd);
  }

  // The temporary file was made private; the workbook gets the old file's permissions or the usual ones.
  const QFileDevice::Permissions perms = info.exists() ? QFile::permissions(target)
                                                       : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                             QFileDevice::ReadGroup | QFileDevice::ReadOther;
  QFile::setPermissions(tmp.fileName(), perms);
  std::error_code ec;
  std::filesystem::rename(std::filesystem::u8path(tmp_path), std::filesystem::u8path(path), ec);
  if (ec) return Status::failure(io_error("Datei kann nicht geschrieben werden: ", path, ec.message()));
  return Status::success();
}

}  // namespace

Status write_workbook(const WorkbookTables& book, const std::string& path) {
  for (const SheetTable& s : book.sheets)
    if (Status st = sheet_fits(s.title, s.rows.size()); !st) return st;
  return write_atomically({book.sheets,
                           [&](std::size_t sheet, const RowSink& take_row) {
                             const SheetTable& s = book.sheets[sheet];
                             for (std::size_t r = 0; r < s.rows.size(); ++r)
                               take_row(s.rows[r], s.fills.empty() ? RowFill::none : s.fills[r]);
                           }},
                          path);
}

Status write_workbook(const Document& doc, const std::string& path) {
  if (Status st = workbook_fits(doc); !st) return st;
  const std::array<SheetTable, 3> heads = sheet_heads();
  return write_atomically(
      {heads, [&](std::size_t sheet, const RowSink& take_row) { sheet_rows(doc, sheet, take_row); }}, path);
}

std::string xlsx_proposal(const std::optional<std::string>& file_path) {
  std::string base = "Kolvera";
  if (file_path && !file_path->empty()) base = strip_last_extension(file_name_of(*file_path));
  return base + "_export.xlsx";
}

void export_xlsx(const Document& doc, const std::optional<std::string>& file_path,
                 const std::function<Result<std::string>()>& project_dir, ExcelExportPorts ports) {
  try {
    Result<std::string> dir = project_dir();
    if (!dir) {
      ports.boxes.error(std::string(kError), std::string(kFailed) + dir.error());
      return;
    }
    SaveFileRequest req{"Excel exportieren", {{"Excel", "*.xlsx"}}, *dir, xlsx_proposal(file_path), ".xlsx"};
    std::optional<std::string> chosen = ports.files.save_file(req);
    if (!chosen || chosen->empty()) return;
    const std::string path = with_default_extension(*chosen, ".xlsx");

    // Refused before anything is written: a sheet too long for the format would otherwise fail only
    // after most of the work.
    if (Status st = workbook_fits(doc); !st) {
      ports.boxes.error(std::string(kError), std::string(kFailed) + st.error);
      return;
    }
    std::optional<BusyScope> busy(std::in_place, ports.status);
    const Status written = write_workbook(doc, path);
    busy.reset();
    if (Status st = written; !st) {
      ports.boxes.error(std::string(kError), std::string(kFailed) + st.error);
      return;
    }
    const std::string name = file_name_of(path);
    ports.status.show_status("Excel exportiert: " + name);
    ports.boxes.info("Excel Export", "Gespeichert:\n" + name + "\n\n  Blatt 1: Geräte (" +
                                         std::to_string(doc.nodes.size()) + ")\n  Blatt 2: Verbindungen (" +
                                         std::to_string(doc.connections.size()) +
                                         ")\n  Blatt 3: Patchbelegung (" +
                                         std::to_string(patch_entry_count(doc)) + " Einträge)");
  } catch (const std::exception& e) {
    ports.boxes.error(std::string(kError), std::string(kFailed) + e.what());
  }
}

}  // namespace kolvera

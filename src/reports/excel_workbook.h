#pragma once
// The Excel workbook of a project: three sheets (devices, connections, patch assignments), first laid out
// as plain tables so the layout can be tested without a file, then written as .xlsx with libxlsxwriter.
//
//   build_workbook(doc)          -> the three tables, cell texts already made fit for the file format
//   write_workbook(book, path)   -> writes beside the target and renames it over; the old file survives
//                                   any failure
//   write_workbook(doc, path)    -> the same workbook made row by row from the document, without its tables
//   export_xlsx(...)             -> the File › Export as Excel command: dialog, write, status, boxes
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "model/document.h"
#include "model/ui_ports.h"

namespace kolvera {

// The most characters (code points) one cell holds.
inline constexpr std::size_t XLSX_CELL_MAX = 32767;
// The most rows one sheet holds, its header row included.
inline constexpr std::size_t XLSX_ROWS_MAX = 1048576;

// A value as a cell may hold it: the control characters the format cannot store (all below U+0020 but
// tab, line feed and carriage return, and the non-characters U+FFFE and U+FFFF) are dropped, and the
// text is cut to XLSX_CELL_MAX code points.
std::string xlsx_cell_text(std::string_view value);

struct SheetColumn {
  std::string header;
  double width = 0;  // in character widths
};

// How a data row is filled: not at all, or by the direction of its patch entry.
enum class RowFill : std::uint8_t { none, incoming, outgoing };

struct SheetTable {
  std::string title;
  std::vector<SheetColumn> columns;
  std::vector<std::vector<std::string>> rows;  // each row has one text per column
  std::vector<RowFill> fills;                  // one per row, or empty for a sheet without fills
};

struct WorkbookTables {
  std::array<SheetTable, 3> sheets;  // devices, connections, patch assignments; the first is active
  std::size_t devices = 0, cables = 0, patch_entries = 0;
};

// The tables in the current UI language (the connection sheet's title and two device headers follow it).
WorkbookTables build_workbook(const Document& doc);

// Whether every sheet of the document's workbook fits the format's rows, counted without building the
// tables; the error names the first sheet that would not and the limit. `rows_max` is the format's own
// limit but for tests.
Status workbook_fits(const Document& doc, std::size_t rows_max = XLSX_ROWS_MAX);

// Writes the workbook; refuses a sheet of too many rows before writing anything. The error text names
// the path and the reason.
Status write_workbook(const WorkbookTables& book, const std::string& path);
// The workbook of build_workbook(doc), written as the rows are made: memory holds one row of it. What
// the export command writes.
Status write_workbook(const Document& doc, const std::string& path);

// The file name the save dialog proposes: the project file's name without its last extension, or
// "Kolvera" for a project without a file, followed by "_export.xlsx".
std::string xlsx_proposal(const std::optional<std::string>& file_path);

struct ExcelExportPorts {
  FileChooser& files;
  MessageBoxes& boxes;
  StatusLine& status;
};

// File › Export as Excel. `project_dir` gives the customer's project folder, creating it. Only reads the
// document; reports success and failure itself and throws nothing.
void export_xlsx(const Document& doc, const std::optional<std::string>& file_path,
                 const std::function<Result<std::string>()>& project_dir, ExcelExportPorts ports);

}  // namespace kolvera

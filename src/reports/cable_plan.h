#pragma once
// The cable plan's data: one row of eight texts per cable, the filter, the sort by a column and the
// summary per cable type. The window shows a view (indices into the rows) over these.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/document.h"
#include "reports/cable_lengths.h"

namespace kolvera {

enum CablePlanColumn : int {
  KP_VON,
  KP_NACH,
  KP_TYP,
  KP_STECKER_A,
  KP_STECKER_B,
  KP_BEZ,
  KP_LAENGE,
  KP_NOTIZ
};
inline constexpr int KP_COLUMNS = 8;

struct CablePlanColumnInfo {
  std::string_view key;  // text key of the header
  int width;             // pixels
};
inline constexpr CablePlanColumnInfo KP_COLUMN_INFO[KP_COLUMNS] = {
    {"kp_von", 160},      {"kp_nach", 160}, {"kp_typ", 110},   {"kp_stecker_a", 80},
    {"kp_stecker_b", 80}, {"kp_bez", 120},  {"kp_laenge", 70}, {"kp_notiz", 150}};

struct CablePlanRow {
  std::int64_t id = 0;
  std::string key;                            // the id as decimal text, the sort's tie-break
  std::array<std::string, KP_COLUMNS> cells;  // as shown
  std::array<std::string, KP_COLUMNS> lower;  // lower-cased for the filter
  std::string color;                          // text colour of its type; empty for the default
};

// Every cable in model order. A device that is missing shows as its id.
std::vector<CablePlanRow> cable_plan_rows(const Document& doc);

// The rows (indices, model order) in which the trimmed, lower-cased filter occurs in some cell; all rows
// for an empty filter.
std::vector<std::size_t> filter_cable_plan(const std::vector<CablePlanRow>& rows, std::string_view filter);

// A heading click: the same column again flips the direction, another column sorts ascending.
struct CablePlanSort {
  std::optional<int> col;
  bool rev = false;
  void click(int column) {
    rev = col == column ? !rev : false;
    col = column;
  }
};

// Orders the shown rows by the column's text, then by the row key, both by code point; `rev` reverses
// the whole order, tie-break included.
void sort_cable_plan(const std::vector<CablePlanRow>& rows, std::vector<std::size_t>& shown, int column,
                     bool rev);

// "{n} Verbindung" for one row, "{n} Verbindungen" otherwise.
std::string cable_plan_count_text(std::size_t shown);

// The summary bar: the three built-in types of the whole project (the filter plays no part).
struct CablePlanSummaryLabel {
  std::string text;
  std::string color;
};
std::vector<CablePlanSummaryLabel> cable_plan_summary(const Document& doc);

}  // namespace kolvera

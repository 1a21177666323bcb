/*
 * Builds the cable plan's rows from the document and derives the filtered view, its order and the
 * totals per type. Rows are built once and then stay as they are; filtering yields indices into
 * them and sorting reorders only those indices. Indices are therefore valid only with the rows
 * they came from.
 */
#include "reports/cable_plan.h"

#include <algorithm>

#include "common/numbers.h"
#include "common/text.h"
#include "common/texts.h"

namespace kolvera {

namespace {

std::string device_name(const Document& doc, std::int64_t id) {
  if (const Node* n = doc.nodes.find(id)) return n->name;
  return format_int(id);
}

}  // namespace

std::vector<CablePlanRow> cable_plan_rows(const Document& doc) {
  std::vector<CablePlanRow> rows;
  rows.reserve(doc.connections.size());
  for (const Connection& c : doc.connections) {
    CablePlanRow r;
    r.id = c.id;
    r.key = format_int(c.id);
    r.cells = {device_name(doc, c.src_id),
               device_name(doc, c.dst_id),
               c.cable_type,
               c.stecker_a,
               c.stecker_b,
               c.kabel_bezeichnung,
               c.meter,
               c.info};
    // Lower-cased once here, so that filtering does not convert every cell again for each new
    // filter text.
    for (int i = 0; i < KP_COLUMNS; ++i) r.lower[i] = to_lower(r.cells[i]);
    if (is_known_cable_type(c.cable_type)) r.color = std::string(cable_style(c.cable_type).color);
    rows.push_back(std::move(r));
  }
  return rows;
}

std::vector<std::size_t> filter_cable_plan(const std::vector<CablePlanRow>& rows, std::string_view filter) {
  const std::string f = to_lower(trim(filter));
  std::vector<std::size_t> shown;
  shown.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    bool hit = f.empty();
    // Stops at the first matching cell; an empty filter starts as a hit and skips the search.
    for (int c = 0; !hit && c < KP_COLUMNS; ++c) hit = rows[i].lower[c].find(f) != std::string::npos;
    if (hit) shown.push_back(i);
  }
  return shown;
}

void sort_cable_plan(const std::vector<CablePlanRow>& rows, std::vector<std::size_t>& shown, int column,
                     bool rev) {
  if (column < 0 || column >= KP_COLUMNS) return;
  // UTF-8 byte order is code-point order; keys are unique, so the order is total and reversing it
  // reverses the tie-break too.
  auto less = [&](std::size_t a, std::size_t b) {
    const std::string& ca = rows[a].cells[column];
    const std::string& cb = rows[b].cells[column];
    // Every column compares as text, lengths included, so "10" comes before "9".
    if (ca != cb) return ca < cb;
    return rows[a].key < rows[b].key;
  };
  if (rev) {
    // Swapping the arguments keeps a strict order. Negating less would make an element come before
    // itself, which std::sort does not allow.
    std::sort(shown.begin(), shown.end(), [&](std::size_t a, std::size_t b) { return less(b, a); });
  } else {
    std::sort(shown.begin(), shown.end(), less);
  }
}

std::string cable_plan_count_text(std::size_t shown) {
  return T(shown == 1 ? "kp_count" : "kp_count_pl", shown);
}

// Scans all connections once per built-in type, so cables of other types appear in no label. Three
// cables of one type with lengths "5", "2.5" and "ca. 3" give a count of 3 and a total of 7.5 m.
std::vector<CablePlanSummaryLabel> cable_plan_summary(const Document& doc) {
  std::vector<CablePlanSummaryLabel> out;
  for (const CableType& t : CABLE_TYPES) {
    long long count = 0;
    double total = 0.0;
    for (const Connection& c : doc.connections) {
      if (c.cable_type != t.name) continue;
      ++count;
      add_length(total, c.meter);
    }
    std::string text = "  " + std::string(t.name) + ": " + format_int(count) + "×";
    // A type whose lengths add up to zero, or that has none readable, shows its count alone.
    if (total != 0.0) text += "  |  " + format_length_total(total);
    out.push_back({std::move(text), std::string(t.color)});
  }
  return out;
}

}  // namespace kolvera

#pragma once
// The project's figures for the statistics window: computed once from the model, then laid out as rows.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/document.h"
#include "reports/cable_lengths.h"

namespace kolvera {

struct Statistics {
  long long n_geraete = 0, n_verbind = 0, n_zonen = 0, n_notizen = 0;
  // The three built-in types first, then every other stored type in the order it first occurs.
  std::vector<CableTypeTotal> kabel;
  long long patch_total = 0, patch_an = 0, patch_ab = 0;
  std::vector<std::pair<std::string, long long>> status_cnt;  // ascending by status text (code points)
  // By count, highest first; equal counts in the order of first occurrence. "(keine)" for no category.
  std::vector<std::pair<std::string, long long>> kat_cnt;

  const CableTypeTotal* type(std::string_view name) const;
};

Statistics compute_statistics(const Document& doc);

// One line of the window's list: a caption with its value, or a rule.
struct StatsLine {
  bool rule = false;
  std::string caption;
  std::string value;
  std::string color;
  bool operator==(const StatsLine&) const = default;
};

// The list from top to bottom, with captions in the current interface language where they have a key.
std::vector<StatsLine> statistics_lines(const Statistics& s);

}  // namespace kolvera

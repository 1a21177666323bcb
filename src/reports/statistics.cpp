/*
 * Counts a project's devices, connections, zones, notes, patch entries, statuses and categories,
 * then turns the figures into rows for display. compute_statistics reads the document and walks
 * the connections once and the nodes once, filling a Statistics value. statistics_lines works on
 * that value alone, so its rows show the document as it was when counted. The two steps share no
 * other state.
 */
#include "reports/statistics.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "common/numbers.h"
#include "common/texts.h"
#include "common/theme.h"

namespace kolvera {

namespace {

// Compared with the stored type texts, so these stay untranslated even when the interface language
// changes.
constexpr std::string_view kCopper = "Kupfer", kSingle = "LWL Singlemode", kMulti = "LWL Multimode";

// Together with std::equal_to<>, is_transparent lets find take a string_view without building a
// std::string for each lookup.
struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

}  // namespace

// Returns null for an unlisted name. The pointer leads into kabel, so it holds only while that
// vector lives and is not changed.
const CableTypeTotal* Statistics::type(std::string_view name) const {
  for (const CableTypeTotal& t : kabel)
    if (t.type == name) return &t;
  return nullptr;
}

Statistics compute_statistics(const Document& doc) {
  Statistics s;
  s.n_geraete = static_cast<long long>(doc.nodes.size());
  s.n_verbind = static_cast<long long>(doc.connections.size());
  s.n_zonen = static_cast<long long>(doc.zones.size());
  s.n_notizen = static_cast<long long>(doc.textboxes.size());

  // Seeding with zero totals keeps these types in front and present even when no connection uses
  // them.
  for (const CableType& t : CABLE_TYPES)
    s.kabel.push_back({std::string(t.name), std::string(t.color), 0, 0.0});
  // Maps to positions instead of pointers, because push_back may move the elements of kabel.
  std::unordered_map<std::string, std::size_t, StringHash, std::equal_to<>> by_type;
  for (std::size_t i = 0; i < s.kabel.size(); ++i) by_type.emplace(s.kabel[i].type, i);
  for (const Connection& c : doc.connections) {
    auto it = by_type.find(std::string_view(c.cable_type));
    if (it == by_type.end()) {
      // The size is read before the push_back, so it is the new element's position: with three
      // entries present, the next type gets 3.
      it = by_type.emplace(c.cable_type, s.kabel.size()).first;
      s.kabel.push_back({c.cable_type, "", 0, 0.0});
    }
    CableTypeTotal& t = s.kabel[it->second];
    ++t.count;
    add_length(t.metres, c.meter);
  }

  std::map<std::string, long long, std::less<>> status;
  std::vector<std::pair<std::string, long long>> kat;
  std::unordered_map<std::string, std::size_t, StringHash, std::equal_to<>> kat_index;
  for (const Node& n : doc.nodes) {
    for (const PatchEntry& e : n.patch_entries) {
      ++s.patch_total;
      // Only this exact text counts as incoming; any other direction falls to patch_ab by
      // subtraction, so 5 entries with 3 incoming leave 2.
      if (e.richtung == "ankommend") ++s.patch_an;
    }
    ++status[n.status];
    const std::string_view k =
        n.kategorie.empty() ? std::string_view("(keine)") : std::string_view(n.kategorie);
    auto it = kat_index.find(k);
    if (it == kat_index.end()) {
      kat_index.emplace(std::string(k), kat.size());
      kat.emplace_back(std::string(k), 1);
    } else {
      ++kat[it->second].second;
    }
  }
  s.patch_ab = s.patch_total - s.patch_an;
  s.status_cnt.assign(status.begin(), status.end());
  // Must be stable to keep first occurrence among equals: A 2, B 5, C 2 becomes B, A, C. The
  // positions in kat_index no longer apply afterwards.
  std::stable_sort(kat.begin(), kat.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  s.kat_cnt = std::move(kat);
  return s;
}

std::vector<StatsLine> statistics_lines(const Statistics& s) {
  std::vector<StatsLine> out;
  auto row = [&](std::string caption, std::string value, std::string_view color = "#e2e8f0") {
    out.push_back({false, std::move(caption), std::move(value), std::string(color)});
  };
  auto sep = [&] { out.push_back({true, {}, {}, {}}); };
  row(T("stats_devices"), format_int(s.n_geraete), CHROME.ACCENT);
  row(T("stats_conns"), format_int(s.n_verbind), CHROME.ACCENT);
  row(T("stats_zones"), format_int(s.n_zonen), CHROME.ACCENT);
  row(T("stats_notes"), format_int(s.n_notizen), CHROME.ACCENT);
  sep();
  struct TypeRow {
    std::string_view type, key, length_caption;
  };
  static constexpr TypeRow kTypes[] = {{kCopper, "stats_copper", "  → Gesamtlänge Kupfer"},
                                       {kSingle, "stats_sm", "  → Gesamtlänge SM"},
                                       {kMulti, "stats_mm", "  → Gesamtlänge MM"}};
  for (const TypeRow& t : kTypes) {
    const CableTypeTotal* total = s.type(t.type);
    const std::string color = total ? total->color : std::string("#e2e8f0");
    row(T(t.key), format_int(total ? total->count : 0), color);
    // A type without length gets its count row but no length row.
    if (total && total->metres != 0.0)
      row(std::string(t.length_caption), format_length_total(total->metres), color);
  }
  sep();
  row(T("stats_patch_total"), format_int(s.patch_total), "#a78bfa");
  row(T("stats_patch_an"), format_int(s.patch_an), "#52b788");
  row(T("stats_patch_ab"), format_int(s.patch_ab), "#f4a261");
  sep();
  for (const auto& [status, n] : s.status_cnt) {
    const std::string_view known = Node::status_color(status);
    // A status outside these three is shown in the default text colour, whatever status_color
    // returns for it.
    const bool builtin = status == "aktiv" || status == "inaktiv" || status == "geplant";
    row("Status '" + status + "'", format_int(n), builtin ? known : std::string_view("#e2e8f0"));
  }
  sep();
  for (const auto& [kat, n] : s.kat_cnt) row("Kategorie '" + kat + "'", format_int(n), CHROME.HINT);
  return out;
}

}  // namespace kolvera

#pragma once
// The text of the properties panel: what it says about the selected device or cable, as a list of styled
// runs. The texts are fixed German in both interface languages. Record texts come from project files, so
// the panel shows every run as plain text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/document.h"

namespace kolvera {

// The looks of the properties text; `plain` is the widget's own look.
enum class InfoTag { plain, h, m, ip, o, cg, co };

struct InfoRun {
  std::string text;  // may hold line breaks; every line of the panel ends with one
  InfoTag tag = InfoTag::plain;
  bool operator==(const InfoRun&) const = default;
};

struct InfoTagStyle {
  std::string_view color;  // "" keeps the widget's foreground
  int point_size;          // 9 for every tag
  bool bold;
};
InfoTagStyle info_tag_style(InfoTag tag);
std::string_view info_tag_name(InfoTag tag);  // "", "h", "m", "ip", "o", "cg", "co"

// The runs for the selection: a device that exists wins over a cable; ids that no longer resolve count as
// nothing selected. Empty when nothing is described.
std::vector<InfoRun> properties_text(const Document& doc, std::optional<std::int64_t> node_id,
                                     std::optional<std::int64_t> conn_id);
std::vector<InfoRun> device_lines(const Document& doc, const Node& n);
std::vector<InfoRun> cable_lines(const Document& doc, const Connection& c);

// True when the panel describes something, which is when its edit and delete buttons are enabled.
bool has_described_selection(const Document& doc, std::optional<std::int64_t> node_id,
                             std::optional<std::int64_t> conn_id);

// The plain text of the runs, without their looks.
std::string runs_text(const std::vector<InfoRun>& runs);

}  // namespace kolvera

#pragma once
// What every fuzz input must satisfy, shared by the fuzz harnesses and the ctest replay of the inputs
// that once failed. Each check returns an empty text when the input behaved, else what went wrong.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <QImage>

#include "common/base64.h"
#include "common/json.h"
#include "model/device_icons.h"
#include "model/document.h"
#include "model/settings.h"
#include "view/image_cache.h"

namespace kolvera::fuzz {

// What the whole parse of a project text gives: the document in its file form or the message, and the
// icons the window files.
inline std::string whole_load(std::string_view text, std::vector<DeviceIcon>& icons) {
  icons.clear();
  Result<ParsedJson> parsed = parse_json(text);
  if (!parsed) return "refused: " + parsed.error();
  Result<Document> doc = load_data(parsed->root());
  if (!doc) return "refused: " + doc.error();
  icons = device_icons(parsed->root());
  return project_data(*doc, JsonWriter::Style::Indented);
}

// A project either is refused with a message, or loads, and Open (the text cut into runs of records read
// side by side) gives exactly what the whole parse gives: document, icons and message. What the program
// then saves loads again and saves the same bytes (the counters aside, which every load raises by the
// records), in both forms.
inline std::string check_project(std::string_view text) {
  std::vector<DeviceIcon> icons, whole_icons;
  Result<Document> doc = load_data_text(text, &icons);
  const std::string opened =
      doc ? project_data(*doc, JsonWriter::Style::Indented) : "refused: " + doc.error();
  const std::string whole = whole_load(text, whole_icons);
  if (opened != whole)
    return "Open gives\n" + opened.substr(0, 2000) + "\nthe whole parse\n" + whole.substr(0, 2000);
  if (doc && icons != whole_icons)
    return "Open hands " + std::to_string(icons.size()) + " icons to the window, the whole parse " +
           std::to_string(whole_icons.size());
  if (!doc) return doc.error().empty() ? "refused without a message" : std::string();
  for (auto style : {JsonWriter::Style::Indented, JsonWriter::Style::Compact}) {
    const std::string saved = project_data(*doc, style);
    Result<Document> again = load_data_text(saved);
    if (!again) return "the saved file does not open again: " + again.error();
    again->counters = doc->counters;
    if (project_data(*again, style) != saved) return "the saved file changes when saved again";
  }
  return {};
}

// The configuration reader takes anything; what it writes reads back to the same configuration.
inline std::string check_config(std::string_view text) {
  const ConfigRead read = parse_config(text);
  const std::string written = config_text(read.config);
  if (config_text(parse_config(written).config) != written)
    return "the written configuration changes when read again";
  return {};
}

// Picture bytes as a project holds them: decoded within the limits or left out, scaled to a few sizes.
// Needs a QGuiApplication (the image plugins).
inline std::string check_picture(std::string_view bytes) {
  const QImage img = decode_picture(base64_encode(bytes));
  if (img.isNull()) return {};
  // Enlarged too, within a size that keeps the fuzzer fast.
  const int w3 = std::min(img.width() * 3, 300), h2 = std::min(img.height() * 2, 200);
  for (auto [w, h] : {std::pair{48, 48}, std::pair{1, 300}, std::pair{w3, h2}}) {
    const QImage s = scaled_picture(img, w, h);
    if (s.isNull()) return "a decoded picture does not scale";
  }
  return {};
}

}  // namespace kolvera::fuzz

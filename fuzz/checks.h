#pragma once
// What every fuzz input must satisfy, shared by the fuzz harnesses and the ctest replay of the inputs
// that once failed. Each check returns an empty text when the input behaved, else what went wrong.
#include <algorithm>
#include <string>
#include <string_view>

#include <QImage>

#include "common/base64.h"
#include "model/document.h"
#include "model/settings.h"
#include "view/image_cache.h"

namespace kolvera::fuzz {

// A project either is refused with a message, or loads; what the program then saves loads again and
// saves the same bytes (the counters aside, which every load raises by the records), in both forms.
inline std::string check_project(std::string_view text) {
  Result<Document> doc = load_data_text(text);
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
  if (config_text(parse_config(written).config) != written) return "the written configuration changes when read again";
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

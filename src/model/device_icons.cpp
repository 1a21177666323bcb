/*
 * Collects the embedded pictures from a parsed project document. device_icons finds the nodes
 * array and passes its elements to device_icon, which returns an icon or nothing, so unusable
 * records are skipped without an error.
 */
#include "model/device_icons.h"

#include "model/fields.h"

namespace kolvera {

using simdjson::dom::element_type;

std::vector<DeviceIcon> device_icons(JsonElement document) {
  std::vector<DeviceIcon> icons;
  if (document.type() != element_type::OBJECT) return icons;
  // The last of repeated members counts, as in the load.
  std::optional<JsonElement> nodes;
  for (auto f : JsonObject(document))
    if (f.key == "nodes") nodes = f.value;
  if (!nodes || nodes->type() != element_type::ARRAY) return icons;
  for (JsonElement rec : JsonArray(*nodes))
    if (std::optional<DeviceIcon> icon = device_icon(rec)) icons.push_back(std::move(*icon));
  return icons;
}

std::optional<DeviceIcon> device_icon(JsonElement rec) {
  if (rec.type() != element_type::OBJECT) return std::nullopt;
  DeviceIcon icon;
  bool bad = false;
  for (auto f : JsonObject(rec)) {
    if (f.key == "icon_b64") {
      // Assigned anew for each occurrence, so with a repeated icon_b64 the last one decides
      // whether the record counts as bad.
      bad = !fields::text(f.value, f.key, icon.icon_b64).ok();
    } else if (f.key == "name") {
      std::string name;
      if (fields::text(f.value, f.key, name).ok()) icon.name = std::move(name);
    }
  }
  if (bad || icon.icon_b64.empty()) return std::nullopt;
  return icon;
}

}  // namespace kolvera

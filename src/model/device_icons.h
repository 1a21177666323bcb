#pragma once
// The device icons of a project document, as its device records carry them, for filing into the image
// library after a load.
#include <optional>
#include <string>
#include <vector>

#include "common/json.h"

namespace kolvera {

struct DeviceIcon {
  std::string icon_b64;             // the embedded picture as Base64 text, never empty
  std::optional<std::string> name;  // the record's `name`; none when the record has no such member
  bool operator==(const DeviceIcon&) const = default;
};

// The non-empty `icon_b64` members of the document's `nodes` array, in array order, one per record
// (records that repeat an id included). Anything that is not a device record is passed over.
std::vector<DeviceIcon> device_icons(JsonElement document);
// The icon of one device record; none for a record without one or anything that is no device record.
std::optional<DeviceIcon> device_icon(JsonElement record);

}  // namespace kolvera

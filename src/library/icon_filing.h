#pragma once
// Files the device icons of a loaded project into the user's image library: each icon the library does
// not hold yet becomes "icon_<12 hex digits of the SHA-1 of its decoded bytes>.png", and the library's
// display-name file `_meta.json` gets an entry for it when it has none. A side task of every load: it
// never shows anything, and every failure is swallowed (the report is for tests and diagnostics).
#include <string>
#include <string_view>
#include <vector>

#include "model/device_icons.h"

namespace kolvera {

struct IconFilingReport {
  std::vector<std::string> written;   // file names of the PNG files written, in document order
  std::vector<std::string> problems;  // one line per swallowed failure
  bool index_written = false;         // `_meta.json` was rewritten
};

// The file name an icon is filed under, from its decoded bytes as they stand in the document.
std::string icon_file_name(std::string_view decoded_bytes);

// Files `icons` into `library_dir` (created with its parents when missing). An existing `_meta.json`
// that cannot be read or parsed as a JSON object is left as it is: the icons are still filed, but the
// index is not replaced by one that would hold this filing's entries alone.
IconFilingReport file_device_icons(const std::vector<DeviceIcon>& icons, const std::string& library_dir);

// The same into the image library "Bilder" of the user's data folder; a data folder that cannot be made
// is swallowed like the rest.
IconFilingReport file_device_icons_into_library(const std::vector<DeviceIcon>& icons);

}  // namespace kolvera

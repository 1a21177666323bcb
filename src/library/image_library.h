#pragma once
// The image library: the folder "Bilder" in the user's data folder with the user's pictures under their own
// file names, and the index "_meta.json" (file name → display name). Everything here is plain file logic;
// the icon library window sits on top of it.
#include <QImage>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "common/result.h"

namespace kolvera {

inline constexpr std::string_view LIBRARY_META_FILE = "_meta.json";
// Extensions the library lists, lower case, with their dot.
inline constexpr std::string_view LIBRARY_EXTS[] = {".png", ".jpg", ".jpeg", ".gif", ".bmp", ".ico"};
// Pictures are decoded with this allocation limit (MB); a larger one is refused, never allocated.
inline constexpr int LIBRARY_DECODE_LIMIT_MB = 256;

// The library folder, created with its parents; throws when it cannot be made.
std::string library_dir();

// The extension of a file name from its last dot on; dots at the very start begin none (".png" has none).
std::string file_extension(std::string_view name);
// The name without that extension ("router.png" → "router").
std::string file_stem(std::string_view name);

struct LibraryIndex {
  Json map = Json::object();
  // True when the file exists but cannot be read as a JSON object; it then reads as empty.
  bool broken = false;
  std::string problem;  // why it is broken
  // Set by save_meta when it kept a broken file aside: the sentence that tells the user so.
  std::string kept_notice;
};

LibraryIndex load_meta(const std::string& dir);
// Writes the whole index atomically in the program's JSON text form. A broken index file is first renamed
// to "_meta.json.broken" (".broken.1", ".broken.2" … where that exists), so the user's display names are
// kept and the library becomes writable again; `index` then is no longer broken and carries the notice.
// When the file cannot be moved aside, nothing is written.
Status save_meta(const std::string& dir, LibraryIndex& index);

// The index's display name for `fname`, else the file name without its extension.
std::string display_name(const LibraryIndex& index, const std::string& fname);

// Names in `dir` (no subfolders entered) with a listed extension, in code-point order.
std::vector<std::string> list_library_files(const std::string& dir);

// The size a picture of w × h takes when shrunk to fit max_w × max_h: aspect kept, never enlarged, each
// side the whole number nearest the exact aspect (floor or ceiling), at least 1.
std::pair<int, int> thumbnail_size(int w, int h, int max_w, int max_h);
// Shrinks to thumbnail_size (RGBA); an image that fits is returned unscaled.
QImage thumbnail(const QImage& img, int max_w, int max_h);

// Decodes picture bytes through QImageReader with the allocation limit, as RGBA; a picture whose header
// announces more than `max_pixels` pixels (0: no such check) is refused before decoding. Null when the
// bytes are no picture that can be decoded. The one decoder for icons and pictures of every layer.
QImage decode_image_bytes(std::string_view bytes, qint64 max_pixels = 0);

// Reads a picture file through QImageReader with the allocation limit, as RGBA; none when it is no
// picture or cannot be decoded.
std::optional<QImage> read_picture(const std::string& path);
// Whether the file's header names a picture format Qt can decode, within the limit, without decoding it.
bool looks_like_picture(const std::string& path);
// Base64 of the PNG file of `img`.
std::string png_base64(const QImage& img);
std::optional<QImage> image_from_base64(std::string_view b64);

// The library entry of one file: its 48 × 48 thumbnail as Base64 PNG (what a device keeps). Made once per
// file version (path, size, modification time) and kept for the run.
std::optional<std::string> library_icon_b64(const std::string& dir, const std::string& fname);

enum class ImportState {
  copied,       // the file is now in the library
  same_file,    // picked from the library itself, or the library's file has the same bytes
  exists,       // another file of that name is in the library: ask before replacing it
  not_picture,  // refused: not a picture that can be read
  failed,       // the copy failed
};
struct ImportCheck {
  ImportState state;
  std::string fname;  // the library file name
  std::string error;
};
// Checks `src` and copies it into `dir` when no file of that name is there (with its time stamps, through a
// temporary file). `replace` overwrites an existing other file.
ImportCheck import_into_library(const std::string& dir, const std::string& src, bool replace = false);

// Removes the file and its index entry. A file that is still there after the removal keeps its entry and
// gives the error.
Status delete_from_library(const std::string& dir, const std::string& fname);

}  // namespace kolvera

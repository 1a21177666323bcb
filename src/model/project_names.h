#pragma once
// Names and folders derived from the customer data and the project file: the project folder, the name
// proposed by save as, and the name proposed to the exports. Pure functions; nothing is created here.
// Paths are UTF-8 with "/" as separator.
#include <optional>
#include <string>
#include <string_view>

#include "model/records.h"

namespace kolvera {

// The customer field when it is not empty, else the company field when that is not empty, else the
// empty text; then trimmed. A customer of blanks only wins over the company and trims to empty.
std::string customer_or_company(const Project& project);

// A text made fit to be a file or folder name: control characters (NUL included) are dropped, each of
// \ / : * ? " < > | becomes "_", and dots and blanks are cut from both ends. May be empty, so that "."
// and ".." never name a folder.
std::string safe_name(std::string_view text);

// The name of the customer's folder below "Projekte": the safe customer-or-company text, or "Allgemein".
std::string project_folder_name(const Project& project);
// user_dir + "/Projekte/" + project_folder_name.
std::string project_folder_path(const Project& project, std::string_view user_dir);

// The name save as proposes: the safe customer-or-company text, or "Projekt", followed by ".kvx". The
// current file's name plays no part.
std::string save_as_proposal(const Project& project);

// The name proposed to an export: the safe customer-or-company text; when that text is empty, the
// project file's name without its last extension; failing both "Kolvera". `ext` is appended unchanged.
std::string export_suggested_name(const Project& project, const std::optional<std::string>& file_path,
                                  std::string_view ext = ".pdf");

// The last component of a path.
std::string file_name_of(std::string_view path);
// A file name without its last extension; leading dots do not start an extension (".kvx" stays).
std::string strip_last_extension(std::string_view file_name);
// Appends `ext` when the path's file name has no extension, as a save dialog's default extension does.
std::string with_default_extension(std::string_view path, std::string_view ext);

}  // namespace kolvera

/*
 * Builds folder and file names from a project's customer fields by text work alone. The names
 * start from customer_or_company, pass through safe_name and fall back to a fixed word when
 * nothing is left; the export name tries the project file's name in between. The path helpers
 * split at the last "/" and count leading dots as part of the name.
 */
#include "model/project_names.h"

#include "common/text.h"

namespace kolvera {

std::string customer_or_company(const Project& project) {
  if (!project.kunde.empty()) return trim(project.kunde);
  if (!project.firma.empty()) return trim(project.firma);
  return {};
}

std::string safe_name(std::string_view text) {
  const std::string clean = strip_controls(text);
  std::string out;
  out.reserve(clean.size());
  constexpr std::string_view reserved = "\\/:*?\"<>|";
  // The reserved characters are ASCII, so no byte of a multi-byte UTF-8 character matches one.
  for (char c : clean) out += reserved.find(c) == std::string_view::npos ? c : '_';
  const auto is_cut = [](char c) { return c == '.' || c == ' '; };
  // Cutting comes after the replacement: " a/b. " gives "a_b", and "..." ends with b == e, the
  // empty text.
  std::size_t b = 0, e = out.size();
  while (b < e && is_cut(out[b])) ++b;
  while (e > b && is_cut(out[e - 1])) --e;
  return out.substr(b, e - b);
}

static std::string safe_or(std::string_view text, std::string_view fallback) {
  std::string s = text.empty() ? std::string(fallback) : safe_name(text);
  // Catches text that only safe_name empties, such as "..".
  return s.empty() ? std::string(fallback) : s;
}

std::string project_folder_name(const Project& project) {
  return safe_or(customer_or_company(project), "Allgemein");
}

std::string project_folder_path(const Project& project, std::string_view user_dir) {
  std::string path(user_dir);
  if (!path.empty() && path.back() != '/') path += '/';
  return path + "Projekte/" + project_folder_name(project);
}

std::string save_as_proposal(const Project& project) {
  return safe_or(customer_or_company(project), "Projekt") + ".kvx";
}

std::string export_suggested_name(const Project& project, const std::optional<std::string>& file_path,
                                  std::string_view ext) {
  std::string text = customer_or_company(project);
  if (text.empty() && file_path && !file_path->empty()) text = strip_last_extension(file_name_of(*file_path));
  if (!text.empty()) {
    // Text of dots only gets here but has no safe form; it ends as "Kolvera" without trying the
    // file name.
    std::string s = safe_name(text);
    if (!s.empty()) return s + std::string(ext);
  }
  return "Kolvera" + std::string(ext);
}

std::string file_name_of(std::string_view path) {
  const auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string strip_last_extension(std::string_view file_name) {
  std::size_t lead = 0;
  while (lead < file_name.size() && file_name[lead] == '.') ++lead;
  const auto dot = file_name.rfind('.');
  // For ".kvx" lead is 1 and the last dot is at 0, so the name stays; "a.b.kvx" gives "a.b".
  if (dot == std::string_view::npos || dot < lead) return std::string(file_name);
  return std::string(file_name.substr(0, dot));
}

std::string with_default_extension(std::string_view path, std::string_view ext) {
  const std::string name = file_name_of(path);
  // A path ending in "/" has no name and stays as it is; so does "plan.", whose last dot counts as
  // an extension.
  if (name.empty() || strip_last_extension(name) != name) return std::string(path);
  return std::string(path) + std::string(ext);
}

}  // namespace kolvera

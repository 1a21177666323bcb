/*
 * Keeps a caller-owned vector of paths, newest first, and turns it into menu entries. New paths
 * pass through normalize_recent_path, so the exact text comparison in forget_recent also finds a
 * file that was given in another relative or absolute form. The menu functions work on the text
 * alone and never ask the disk.
 */
#include "model/recent_files.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>
#include <QString>

#include "common/numbers.h"
#include "common/texts.h"

namespace kolvera {

namespace {

QString qstr(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The last component of a "/"-separated path, trailing separators ignored. Splitting on the byte '/'
// is safe in UTF-8: it never occurs inside a multi-byte character.
std::string_view last_component(std::string_view p) {
  while (!p.empty() && p.back() == '/') p.remove_suffix(1);
  // The string "/a/b//" is "/a/b" by now and gives "b"; separators alone give an empty name.
  const auto slash = p.rfind('/');
  return slash == std::string_view::npos ? p : p.substr(slash + 1);
}

}  // namespace

bool is_existing_file(const std::string& path) {
  return !path.empty() && QFileInfo(qstr(path)).isFile();
}

std::string normalize_recent_path(std::string_view path) {
  if (path.empty()) return {};
  return QDir::cleanPath(QDir::current().absoluteFilePath(qstr(path))).toStdString();
}

void push_recent(std::vector<std::string>& list, std::string_view path) {
  if (path.empty()) return;
  // p is a separate string, made before the list changes, so path may view an entry of this very
  // list.
  std::string p = normalize_recent_path(path);
  forget_recent(list, p);
  list.insert(list.begin(), std::move(p));
  if (list.size() > MAX_RECENT_FILES) list.resize(MAX_RECENT_FILES);
}

bool forget_recent(std::vector<std::string>& list, std::string_view path) {
  return std::erase(list, path) > 0;
}

std::vector<std::string> existing_recent_files(const std::vector<std::string>& candidates) {
  std::vector<std::string> out;
  for (const std::string& p : candidates) {
    // The limit is tested first, so candidates after the third hit cost no disk access.
    if (out.size() == MAX_RECENT_FILES) break;
    if (is_existing_file(p)) out.push_back(p);
  }
  return out;
}

std::string recent_label(std::size_t number, std::string_view path) {
  std::string_view name = path;
  std::string_view folder;
  if (const auto slash = path.rfind('/'); slash != std::string_view::npos) {
    name = path.substr(slash + 1);
    // "/home/a/plan.kvx" gives the folder "a", "/plan.kvx" an empty one.
    folder = last_component(path.substr(0, slash));
  }
  std::string label = format_int(static_cast<std::int64_t>(number));
  label += ".  ";
  label += name;
  label += "  [";
  label += folder;
  label += "]";
  return label;
}

std::vector<RecentMenuEntry> recent_menu_entries(const std::vector<std::string>& list) {
  std::vector<RecentMenuEntry> out;
  if (list.empty()) {
    // The placeholder carries no path, so it must stay disabled.
    out.push_back({T("m_recent_none"), {}, false});
    return out;
  }
  for (std::size_t i = 0; i < list.size(); ++i) out.push_back({recent_label(i + 1, list[i]), list[i], true});
  return out;
}

std::string recent_missing_text(std::string_view path) {
  std::string text = "Datei nicht mehr vorhanden:\n";
  text += path;
  return text;
}

}  // namespace kolvera

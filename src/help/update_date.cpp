/*
 * Keeps one ISO date in a small text file and compares it with the day passed in. Reader and
 * writer share the path function and the date format, so change both sides together.
 */
#include "help/update_date.h"

#include <QDir>

#include "common/files.h"
#include "common/paths.h"

namespace kolvera {

std::string update_check_file() {
  const QString appdata = qEnvironmentVariable("APPDATA");
  const QString home = qEnvironmentVariable("HOME", QDir::homePath());
  const QString dir = (appdata.isEmpty() ? home : appdata) + "/Kolvera";
  make_dirs(dir.toStdString());
  return (dir + "/last_update_check.txt").toStdString();
}

bool should_check_today(const QDate& today) {
  const std::string path = update_check_file();
  Result<std::string> bytes = read_file(path);
  if (!bytes) return true;
  // Trimming keeps a trailing line break from making a recorded day look different.
  const QString text = QString::fromUtf8(bytes->data(), static_cast<qsizetype>(bytes->size())).trimmed();
  return text != today.toString(Qt::ISODate);
}

void mark_checked_today(const QDate& today) {
  // The path call stays inside the try because creating the folder can throw.
  try {
    (void)write_file_atomic(update_check_file(), today.toString(Qt::ISODate).toStdString());
  } catch (const std::exception&) {
    // Unrecorded, the day is simply checked again at the next start.
  }
}

}  // namespace kolvera

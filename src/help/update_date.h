#pragma once
// The update date file: the local date of the last successful fetch of the version document, which
// limits the silent check to one per calendar day.
#include <string>

#include <QDate>

namespace kolvera {

// "last_update_check.txt" in $APPDATA/Kolvera, or in home/Kolvera when APPDATA is not set. The folder is
// created on every call; throws FolderError when it cannot be.
std::string update_check_file();

// True unless the file records `today`. A missing or unreadable file, any other date and any other
// content (a damaged file included, so it cannot switch the check off for good) count as not checked.
// Throws FolderError when the folder cannot be created.
bool should_check_today(const QDate& today);

// Records `today` (YYYY-MM-DD, nothing else). Every failure is ignored: the next start checks again.
void mark_checked_today(const QDate& today);

}  // namespace kolvera

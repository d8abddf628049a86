#pragma once
// The last ten data bases and projects opened, most recent first, kept in the user's settings
// so that they survive a restart. Files that have gone since are listed as missing.

#include <QList>
#include <QString>

namespace RecentFiles {

inline constexpr int kMaxEntries = 10;

struct Entry
{
    QString path;
    bool project = false;
    bool missing = false; // the file is not there now
};

QList<Entry> entries();
// Puts the file first; an entry for the same file goes, the eleventh falls off.
void add(const QString &path, bool project);
void remove(const QString &path);
// Drops every missing file.
void removeMissing();

} // namespace RecentFiles

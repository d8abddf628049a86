/*
 * Each change reads the stored list, edits it in memory and writes it back whole; nothing is
 * cached between calls. Paths are compared as plain strings, so add() and remove() first bring
 * theirs to the same absolute form. Whether a file is missing is worked out afresh in entries()
 * and never stored.
 */
#include "core/project/RecentFiles.h"

#include "core/base/UserSettings.h"

#include <QDir>
#include <QFileInfo>

namespace RecentFiles {
namespace {

constexpr auto kGroup = "RecentFiles";

QList<Entry> read()
{
    const auto settings = openUserSettings();
    QList<Entry> list;
    const int size = settings->beginReadArray(QLatin1String(kGroup));
    // The limit counts entries kept, so a stored entry with an empty path takes no place.
    for (int i = 0; i < size && list.size() < kMaxEntries; ++i) {
        settings->setArrayIndex(i);
        const QString path = settings->value(QStringLiteral("Path")).toString();
        if (!path.isEmpty())
            list.append({path, settings->value(QStringLiteral("Project")).toBool(), false});
    }
    settings->endArray();
    return list;
}

void write(const QList<Entry> &list)
{
    const auto settings = openUserSettings();
    // Without this, writing three entries over five would leave the last two behind in the
    // settings.
    settings->remove(QLatin1String(kGroup));
    settings->beginWriteArray(QLatin1String(kGroup), static_cast<int>(list.size()));
    for (int i = 0; i < list.size(); ++i) {
        settings->setArrayIndex(i);
        settings->setValue(QStringLiteral("Path"), list[i].path);
        settings->setValue(QStringLiteral("Project"), list[i].project);
    }
    settings->endArray();
}

QString normalised(const QString &path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

} // namespace

QList<Entry> entries()
{
    QList<Entry> list = read();
    for (Entry &entry : list)
        entry.missing = !QFileInfo(entry.path).isFile();
    return list;
}

void add(const QString &path, bool project)
{
    const QString file = normalised(path);
    QList<Entry> list = read();
    // Taking the old entry out first moves a reopened file to the front and renews its project
    // flag.
    list.removeIf([&file](const Entry &entry) { return entry.path == file; });
    list.prepend({file, project, false});
    while (list.size() > kMaxEntries)
        list.removeLast();
    write(list);
}

void remove(const QString &path)
{
    const QString file = normalised(path);
    QList<Entry> list = read();
    if (list.removeIf([&file](const Entry &entry) { return entry.path == file; }) > 0)
        write(list);
}

void removeMissing()
{
    // Starts from entries(), because read() leaves every missing flag false.
    QList<Entry> list = entries();
    if (list.removeIf([](const Entry &entry) { return entry.missing; }) > 0)
        write(list);
}

} // namespace RecentFiles

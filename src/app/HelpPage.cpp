/*
 * Locates the HTML help page for a language and opens it in one of three ways. folders() lists the
 * candidate folders in order of preference, find() returns the first page that exists, and open()
 * hands it to a replacement opener if one is set, else to the system's browser if the stored
 * setting asks for it, else to the help window. The setting is read again at each opening, so a
 * change counts from the next call.
 */
#include "app/HelpPage.h"

#include "app/HelpWindow.h"
#include "app/SettingsStore.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace HelpPage {
namespace {

Opener &currentOpener()
{
    // Built on first use and shared by the whole process; an empty function means no replacement
    // is set.
    static Opener opener;
    return opener;
}

} // namespace

QString pathInFolder(bool russian)
{
    return russian ? QStringLiteral("Rus/VESPRAL system help rus.htm") : QStringLiteral("Eng/VESPRAL system help eng.htm");
}

QString relativePath(bool russian) { return QStringLiteral("Help/") + pathInFolder(russian); }

QStringList folders(const QString &currentDir, const QString &programDir)
{
    QStringList result;
    // QDir takes an empty path for the current directory, so an unknown folder must add no entry.
    if (!currentDir.isEmpty())
        result << QDir(currentDir).filePath(QStringLiteral("Help"));
    if (!programDir.isEmpty()) {
        result << QDir(programDir).filePath(QStringLiteral("Help"));
        // Found from the program's own folder, so an installation anywhere (or unpacked into
        // another root) finds its pages.
        result << QDir::cleanPath(QDir(programDir).filePath(QStringLiteral(VESPRAL_HELP_FROM_PROGRAM)));
    }
    return result;
}

QString find(bool russian, const QStringList &folders)
{
    const QString page = pathInFolder(russian);
    for (const QString &folder : folders) {
        const QFileInfo info(QDir(folder).filePath(page));
        // A missing page and a folder of that name both fail this test, and the search goes on.
        if (info.isFile())
            return QDir::cleanPath(info.absoluteFilePath());
    }
    return {};
}

QString find(bool russian)
{
    return find(russian, folders(QDir::currentPath(), QCoreApplication::applicationDirPath()));
}

void setOpener(Opener opener) { currentOpener() = std::move(opener); }
void resetOpener() { currentOpener() = nullptr; }

namespace {
const QString kInBrowser = QStringLiteral("HelpInBrowser");
} // namespace

bool inBrowser()
{
    const auto settings = SettingsStore::open();
    return SettingsStore::readBool(*settings, kInBrowser, false);
}

void setInBrowser(bool browser)
{
    const auto settings = SettingsStore::open();
    SettingsStore::writeBool(*settings, kInBrowser, browser);
    SettingsStore::commit(*settings, kInBrowser);
}

bool open(const QString &path, bool russian)
{
    if (currentOpener())
        return currentOpener()(path);
    // The result of openUrl() is passed on, so a false lets the caller show noViewerMessage().
    if (inBrowser())
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    HelpWindow::instance()->showPage(path, russian);
    return true;
}

QString noViewerMessage(const QString &path)
{
    return QStringLiteral("No program to show the help page was found: %1").arg(QDir::toNativeSeparators(path));
}

} // namespace HelpPage

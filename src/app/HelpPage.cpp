#include "app/HelpPage.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace HelpPage {
namespace {

Opener &currentOpener()
{
    static Opener opener;
    return opener;
}

} // namespace

QString relativePath(bool russian)
{
    return russian ? QStringLiteral("Help/Rus/VESPRAL system help rus.htm")
                   : QStringLiteral("Help/Eng/VESPRAL system help eng.htm");
}

QString find(bool russian, const QString &currentDir, const QString &programDir)
{
    const QString relative = relativePath(russian);
    for (const QString &base : {currentDir, programDir}) {
        if (base.isEmpty())
            continue;
        const QString path = QDir(base).filePath(relative);
        if (QFileInfo(path).isFile())
            return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    }
    return {};
}

void setOpener(Opener opener) { currentOpener() = std::move(opener); }
void resetOpener() { currentOpener() = nullptr; }

bool open(const QString &path)
{
    if (currentOpener())
        return currentOpener()(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QString noViewerMessage(const QString &path)
{
    return QStringLiteral("No program to show the help page was found: %1").arg(QDir::toNativeSeparators(path));
}

} // namespace HelpPage

#pragma once
// Where the help page of a language is and how it is opened.

#include <QString>
#include <QStringList>
#include <functional>

namespace HelpPage {

// The page's path inside a help folder.
QString pathInFolder(bool russian);

// The page's path relative to a base folder, as it sits beside the program in a build.
QString relativePath(bool russian);

// The help folders in the order F1 looks: under the current directory, beside the program, and
// the share folder installed with the program.
QStringList folders(const QString &currentDir, const QString &programDir);

// The first of these folders that holds the page; empty when none does.
QString find(bool russian, const QStringList &folders);

// The page F1 opens in this process.
QString find(bool russian);

// Whether F1 opens the page in the system's browser instead of the program's help window; kept
// in the user's settings, off at first.
bool inBrowser();
void setInBrowser(bool browser);

// Opens a page in the program's help window, in the language the window shows, or with the user's
// program for HTML pages when inBrowser(); false when no program took it. Tests replace the opener.
using Opener = std::function<bool(const QString &path)>;
void setOpener(Opener opener);
void resetOpener();
bool open(const QString &path, bool russian);

// What F1 says when no program took the page: its path, so that it can be opened by hand.
QString noViewerMessage(const QString &path);

} // namespace HelpPage

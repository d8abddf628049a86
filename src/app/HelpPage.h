#pragma once
// Where the help page of a language is and how it is opened.

#include <QString>
#include <functional>

namespace HelpPage {

// The page's path relative to a base folder.
QString relativePath(bool russian);

// The page relative to the current directory first, then in the help folder installed next to
// the program; empty when neither exists.
QString find(bool russian, const QString &currentDir, const QString &programDir);

// Opens a page with the user's program for HTML pages; false when no program took it. Tests
// replace the opener.
using Opener = std::function<bool(const QString &path)>;
void setOpener(Opener opener);
void resetOpener();
bool open(const QString &path);

// What F1 says when no program took the page: its path, so that it can be opened by hand.
QString noViewerMessage(const QString &path);

} // namespace HelpPage

#pragma once
// Messages of the core shown as the window's message boxes.

#include <QString>

namespace MessageBoxes {

// The title of the program's message boxes: its product name, as the About box shows it.
QString title();

// Makes message boxes the presenter of every message no test sink takes.
void install();

// The question for a file cut short: its damage, and whether to open what was read, with
// both answers in the window's language. True to open it.
bool askToKeepWhatWasRead(const QString &damage);

} // namespace MessageBoxes

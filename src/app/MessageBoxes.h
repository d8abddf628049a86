#pragma once
// Messages of the core shown as the window's message boxes.

#include <QString>

namespace MessageBoxes {

// The title of the program's message boxes: its product name, as the About box shows it.
QString title();

// Makes message boxes the presenter of every message no test sink takes.
void install();

} // namespace MessageBoxes

#pragma once
// Messages of the core shown as the window's message boxes.

namespace MessageBoxes {

// Makes message boxes the presenter of every message no test sink takes.
void install();

} // namespace MessageBoxes

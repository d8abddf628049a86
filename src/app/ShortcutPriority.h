#pragma once
// The window's action shortcuts come before the keys a focused control would keep for itself: a
// chooser's edit takes Ctrl+A, Ctrl+Z and Shift+Ctrl+Z, which are About, Undo and Redo here
// whatever has the focus.

class QWidget;

namespace ShortcutPriority {

// For the controls of `window`, an enabled shortcut of one of the window's own actions wins.
void install(QWidget *window);

} // namespace ShortcutPriority

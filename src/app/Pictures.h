#pragma once
// The program's pictures: drawn as SVG in the resources, rendered once and kept.

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace Pictures {

// Pictures of the action list, in index order: open data base, save picture, print, options,
// help, about, exit, open project, save project, save project as, undo, redo.
constexpr int IconCount = 12;

// Resource path of an action picture drawn for the given size (16 or 32); empty when there is none.
QString iconFile(int index, int size);

QPixmap toolbar(int index);   // 32 x 32; null for an index outside the list
QPixmap menu(int index);      // 16 x 16; null for an index outside the list
QIcon actionIcon(int index);  // both sizes
QIcon applicationIcon();
QPixmap splash();             // 840 x 270
QPixmap splashRunner();       // 130 x 48, transparent around the trace
QPixmap about();              // 128 x 128

} // namespace Pictures

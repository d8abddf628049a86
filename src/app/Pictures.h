#pragma once
// The program's pictures, drawn for it as SVG and rendered once.

#include <QIcon>
#include <QPixmap>

namespace Pictures {
QPixmap toolbar(int index);
QPixmap menu(int index);
QIcon actionIcon(int index);
QIcon applicationIcon();
QPixmap splash();
QPixmap splashRunner();
QPixmap about();
} // namespace Pictures

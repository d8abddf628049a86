#include "app/Pictures.h"

namespace Pictures {
QPixmap toolbar(int) { return QPixmap(32, 32); }
QPixmap menu(int) { return QPixmap(16, 16); }
QIcon actionIcon(int index) { return QIcon(toolbar(index)); }
QIcon applicationIcon() { return {}; }
QPixmap splash() { return QPixmap(840, 270); }
QPixmap splashRunner() { return QPixmap(130, 48); }
QPixmap about() { return QPixmap(128, 128); }
} // namespace Pictures

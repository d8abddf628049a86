#pragma once
// Where a window opens: centred on the screen's available area and never larger than it, so that
// at a high scale factor its title bar, menu and tool bar stay within reach.

#include <QRect>
#include <QSize>

class QWidget;

namespace WindowPlacement {

// The outer rectangle for a window of outer size `frame` on `available`.
QRect fit(QSize frame, const QRect &available);

// Fits a shown or about to be shown top-level window onto its screen. Before the window manager
// has framed it, the frame's margins are not known yet and a usual title bar is allowed for.
void fitOnScreen(QWidget *window);

} // namespace WindowPlacement

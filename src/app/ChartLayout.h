#pragma once
// The window's layout rule for its charts, apart from the window: the window follows it on every
// resize, and the command line draws its pictures at the sizes it gives the window as it opens.

#include <QSize>

namespace ChartLayout {

// The client area below the menu bar as the window opens.
inline constexpr QSize kOpeningClient(934, 657);
// Width of the delay portrait's estimate plots, right of its chart.
inline constexpr int kEstimatesWidth = 240;

struct Sizes
{
    QSize graph;         // Chart1
    QSize portrait;      // Chart2 and Chart3
    QSize delayPortrait; // Chart4
};

// frame: the window's outer size; client: its size inside the frame; menuBarHeight: the height
// of the client the menu bar takes (0 when hidden). A size below nothing is nothing.
Sizes forWindow(QSize frame, QSize client, int menuBarHeight, bool toolBarShown);

// The window as it opens on a screen that holds it whole (1920 x 1080 and larger), not yet
// framed by a window manager: Graph 784 x 607, portraits 774 x (547 + menu bar), delay portrait
// 534 x (547 + menu bar); with the tool bar hidden each is 38 pixels taller.
Sizes opening(int menuBarHeight, bool toolBarShown);

// The height of a menu bar in the application's font and style, as the window's.
int menuBarHeight();

} // namespace ChartLayout

#include "app/ChartLayout.h"

#include <QMenuBar>
#include <algorithm>

namespace ChartLayout {

Sizes forWindow(QSize frame, QSize client, int menuBarHeight, bool toolBarShown)
{
    const int W = frame.width();
    const int H = frame.height();
    const int CW = client.width();
    const int CH = client.height() - menuBarHeight;
    // The rule gives no lower bound; a widget cannot be smaller than nothing.
    const auto size = [](int width, int height) { return QSize(std::max(0, width), std::max(0, height)); };
    const int portraitHeight = toolBarShown ? H - 110 : H - 72;
    Sizes sizes;
    sizes.graph = size(CW - 150, toolBarShown ? CH - 50 : CH - 12);
    sizes.portrait = size(W - 160, portraitHeight);
    // The delay portrait shares its width with the estimates' plots on its right.
    sizes.delayPortrait = size(W - 160 - kEstimatesWidth, portraitHeight);
    return sizes;
}

Sizes opening(int menuBarHeight, bool toolBarShown)
{
    const QSize window(kOpeningClient.width(), kOpeningClient.height() + menuBarHeight);
    return forWindow(window, window, menuBarHeight, toolBarShown);
}

int menuBarHeight()
{
    QMenuBar bar;
    bar.addMenu(QStringLiteral("File"));
    return bar.sizeHint().height();
}

} // namespace ChartLayout

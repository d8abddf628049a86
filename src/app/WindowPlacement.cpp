/*
 * Centres a window's outer frame in the available area and shrinks it where it would not fit. The
 * sums are done on the frame, and the margins come off again at the end to give the client size.
 */
#include "app/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace WindowPlacement {
namespace {
// Borders and title bar of a usual window manager, in device-independent pixels.
constexpr QSize usualFrame(8, 32);
} // namespace

QRect fit(QSize frame, const QRect &available)
{
    const QSize size(std::min(frame.width(), available.width()), std::min(frame.height(), available.height()));
    const QPoint topLeft(available.left() + (available.width() - size.width()) / 2,
                         available.top() + (available.height() - size.height()) / 2);
    return {topLeft, size};
}

void fitOnScreen(QWidget *window)
{
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QSize margins = window->frameGeometry().size() - window->size();
    if (margins.isNull() && !window->windowFlags().testFlag(Qt::FramelessWindowHint))
        margins = usualFrame;
    const QRect frame = fit(window->size() + margins, screen->availableGeometry());
    const QSize client = frame.size() - margins;
    if (client != window->size()) {
        // Equal limits mark a fixed-size window, which a plain resize cannot take past them, so
        // both limits move to the new size together.
        if (window->minimumSize() == window->maximumSize())
            window->setFixedSize(client);
        else
            window->resize(client);
    }
    window->move(frame.topLeft());
}

} // namespace WindowPlacement

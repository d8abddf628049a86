#include "app/WindowPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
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

namespace {

// The frame's margins once the window manager has framed the window; empty before.
QSize knownMargins(const QWidget *window)
{
    return window->frameGeometry().size() - window->size();
}

void place(QWidget *window, QSize margins)
{
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QRect frame = fit(window->size() + margins, available);
    const QSize client = frame.size() - margins;
    if (client != window->size()) {
        if (window->minimumSize() == window->maximumSize())
            window->setFixedSize(client);
        else
            window->resize(client);
    }
    window->move(frame.topLeft());
}

// Once the window manager has framed the window, places it again with the frame's real margins
// when the frame does not lie within the available area (a title bar taller than allowed for, or a
// window manager that put the client, not the frame, where it was asked to).
class FrameWatcher : public QObject
{
public:
    explicit FrameWatcher(QWidget *window) : QObject(window), window_(window)
    {
        window->installEventFilter(this);
        // The frame may come without an event of the window's own: look now and then as well.
        connect(&poll_, &QTimer::timeout, this, [this] { check(); });
        poll_.start(50);
        // Window managers that never report a frame leave the first placement standing.
        QTimer::singleShot(5000, this, [this] { deleteLater(); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == window_ && (event->type() == QEvent::Move || event->type() == QEvent::Show ||
                                   event->type() == QEvent::Resize))
            QTimer::singleShot(0, this, [this] { check(); });
        return QObject::eventFilter(watched, event);
    }

private:
    void check()
    {
        if (!window_ || !window_->isVisible() || done_)
            return;
        const QSize margins = knownMargins(window_);
        if (margins.isNull())
            return;
        done_ = true;
        poll_.stop();
        QScreen *screen = window_->screen();
        if (screen && !screen->availableGeometry().contains(window_->frameGeometry()))
            place(window_, margins);
        deleteLater();
    }

    QPointer<QWidget> window_;
    QTimer poll_;
    bool done_ = false;
};

} // namespace

void fitOnScreen(QWidget *window)
{
    QSize margins = knownMargins(window);
    const bool framed = !margins.isNull() || window->windowFlags().testFlag(Qt::FramelessWindowHint);
    if (!framed)
        margins = usualFrame;
    place(window, margins);
    if (!framed)
        new FrameWatcher(window);
}

} // namespace WindowPlacement

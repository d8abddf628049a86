/*
 * Filters the events of the whole application and stops a ShortcutOverride from reaching a focused
 * control when its key belongs to an enabled action of the window.
 */
#include "app/ShortcutPriority.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace ShortcutPriority {
namespace {

class Filter : public QObject
{
public:
    explicit Filter(QWidget *window) : QObject(window), window_(window) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ShortcutOverride)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        // Controls in other windows, dialogs included, keep their own key handling.
        if (!widget || widget->window() != window_)
            return false;
        const QKeySequence pressed(static_cast<QKeyEvent *>(event)->keyCombination());
        const QList<QAction *> actions = window_->actions();
        for (const QAction *action : actions) {
            // Swallowed unaccepted, the override leaves the key to the shortcut.
            if (action->isEnabled() && action->shortcut() == pressed)
                return true;
        }
        return false;
    }

private:
    QWidget *window_;
};

} // namespace

// The window is the filter's parent, so the filter is deleted with it and window_ does not outlive
// its target.
void install(QWidget *window) { qApp->installEventFilter(new Filter(window)); }

} // namespace ShortcutPriority

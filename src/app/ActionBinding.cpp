/*
 * Keeps menu items and buttons in step with a source action. Each binding copies the action's
 * state once, copies it again whenever the action signals a change, and sends a trigger or click
 * back to the action. A menu item also remembers its action in a property, from which the menu
 * fetches the shortcut to draw.
 */
#include "app/ActionBinding.h"

#include <QStyleOptionMenuItem>
#include <algorithm>

namespace ActionBinding {
namespace {
const char *const sourceProperty = "vespralSourceAction";

QString shortcutText(const QAction *action) { return action->shortcut().toString(QKeySequence::NativeText); }
} // namespace

QAction *makeMenuItem(QAction *source, const QString &objectName, QObject *parent, bool ownCaption)
{
    auto *item = new QAction(parent);
    item->setObjectName(objectName);
    // Stored as a QObject pointer because sourceOf reads that very type back; another type here
    // would make it return null.
    item->setProperty(sourceProperty, QVariant::fromValue<QObject *>(source));
    auto sync = [item, source, ownCaption] {
        item->setEnabled(source->isEnabled());
        item->setIcon(source->icon());
        if (!ownCaption)
            item->setText(source->text());
    };
    sync();
    // The item is the context of the connection, so the copying ends when the item is destroyed.
    QObject::connect(source, &QAction::changed, item, sync);
    QObject::connect(source, &QAction::enabledChanged, item, sync);
    QObject::connect(item, &QAction::triggered, source, [source] { source->trigger(); });
    return item;
}

QAction *sourceOf(const QAction *item)
{
    return item ? qobject_cast<QAction *>(item->property(sourceProperty).value<QObject *>()) : nullptr;
}

void ActionMenu::initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const
{
    QMenu::initStyleOption(option, action);
    // QMenu measures the shortcut column from the items' own shortcuts, which ours leave empty.
    int widest = 0;
    // The shortcut column is common to the menu, so each item reserves the width of the widest
    // shortcut, not its own.
    for (const QAction *item : actions()) {
        if (const QAction *source = sourceOf(item))
            widest = std::max(widest, fontMetrics().horizontalAdvance(shortcutText(source)));
    }
    option->reservedShortcutWidth = std::max(option->reservedShortcutWidth, widest);
    const QAction *source = sourceOf(action);
    // QMenu draws what follows a tab in the shortcut column: "Open" becomes "Open", a tab and
    // "Ctrl+O". A text that already has a tab is left alone.
    if (source && !source->shortcut().isEmpty() && !option->text.contains(QLatin1Char('\t')))
        option->text += QLatin1Char('\t') + shortcutText(source);
}

void bindButton(QPushButton *button, QAction *source)
{
    auto sync = [button, source] {
        button->setEnabled(source->isEnabled());
        button->setText(source->text());
    };
    sync();
    QObject::connect(source, &QAction::changed, button, sync);
    QObject::connect(source, &QAction::enabledChanged, button, sync);
    QObject::connect(button, &QPushButton::clicked, source, [source] { source->trigger(); });
}

} // namespace ActionBinding

#pragma once
// Menu items and buttons bound to an action: they take its enabled state, picture and (unless
// they have a caption of their own) its caption, and executing them executes the action.
// The action alone holds the shortcut, so one key never names two commands; menus made by
// makeMenu show it beside their items.

#include <QAction>
#include <QMenu>
#include <QPushButton>

namespace ActionBinding {

// A menu item of its own (own objectName, possibly own caption) that follows `source`.
QAction *makeMenuItem(QAction *source, const QString &objectName, QObject *parent, bool ownCaption = false);

// The action a menu item follows, or null.
QAction *sourceOf(const QAction *item);

// A menu that shows, beside each item made by makeMenuItem, its action's shortcut.
class ActionMenu : public QMenu
{
    Q_OBJECT
public:
    using QMenu::QMenu;

protected:
    void initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const override;
};

// A push button that shows `source`'s caption and enabled state and executes it when clicked.
void bindButton(QPushButton *button, QAction *source);

} // namespace ActionBinding

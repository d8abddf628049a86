#pragma once
// Menu items and buttons bound to an action: they take its enabled state, picture and (unless
// they have a caption of their own) its caption, and executing them executes the action.

#include <QAction>
#include <QPushButton>

namespace ActionBinding {

// A menu item of its own (own objectName, possibly own caption) that follows `source`.
// Its shortcut is only shown: the source action alone listens for it.
QAction *makeMenuItem(QAction *source, const QString &objectName, QObject *parent, bool ownCaption = false);

// A push button that shows `source`'s caption and enabled state and executes it when clicked.
void bindButton(QPushButton *button, QAction *source);

} // namespace ActionBinding

#include "app/ActionBinding.h"

namespace ActionBinding {

QAction *makeMenuItem(QAction *source, const QString &objectName, QObject *parent, bool ownCaption)
{
    auto *item = new QAction(parent);
    item->setObjectName(objectName);
    item->setShortcut(source->shortcut());
    item->setShortcutContext(Qt::WidgetShortcut);
    auto sync = [item, source, ownCaption] {
        item->setEnabled(source->isEnabled());
        item->setIcon(source->icon());
        if (!ownCaption)
            item->setText(source->text());
    };
    sync();
    QObject::connect(source, &QAction::changed, item, sync);
    QObject::connect(source, &QAction::enabledChanged, item, sync);
    QObject::connect(item, &QAction::triggered, source, [source] { source->trigger(); });
    return item;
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

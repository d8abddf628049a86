/*
 * Registers a callback that turns each core message into a modal box chosen by its kind, holding
 * up the presenter's caller until the user closes it.
 */
#include "app/MessageBoxes.h"

#include "core/base/AppError.h"

#include <QApplication>
#include <QMessageBox>

namespace MessageBoxes {

void install()
{
    Messages::setPresenter([](Messages::Kind kind, const QString &message) {
        // Looked up per message, since the active window changes; it is null when none is active,
        // and the box then has no parent.
        QWidget *parent = QApplication::activeWindow();
        const QString title = QApplication::applicationDisplayName();
        switch (kind) {
        case Messages::Kind::Error: QMessageBox::critical(parent, title, message); break;
        case Messages::Kind::Warning: QMessageBox::warning(parent, title, message); break;
        case Messages::Kind::Information: QMessageBox::information(parent, title, message); break;
        }
    });
}

} // namespace MessageBoxes

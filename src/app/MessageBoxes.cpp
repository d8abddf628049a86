#include "app/MessageBoxes.h"

#include "core/base/AppError.h"

#include <QApplication>
#include <QMessageBox>

namespace MessageBoxes {

QString title()
{
    return QStringLiteral("VESPRAL system");
}

void install()
{
    Messages::setPresenter([](Messages::Kind kind, const QString &message) {
        QWidget *parent = QApplication::activeWindow();
        switch (kind) {
        case Messages::Kind::Error: QMessageBox::critical(parent, title(), message); break;
        case Messages::Kind::Warning: QMessageBox::warning(parent, title(), message); break;
        case Messages::Kind::Information: QMessageBox::information(parent, title(), message); break;
        }
    });
}

} // namespace MessageBoxes

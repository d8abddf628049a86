/*
 * Turns messages raised by the core into modal Qt message boxes and asks one question about a
 * damaged file. install() hands the core a callback that picks the box by the message's kind, and
 * title() gives those boxes and the question the same caption.
 */
#include "app/MessageBoxes.h"

#include "core/base/AppError.h"

#include "app/Localisation.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace MessageBoxes {

QString title()
{
    return QStringLiteral("VESPRAL system");
}

void install()
{
    Messages::setPresenter([](Messages::Kind kind, const QString &message) {
        // Looked up as each message arrives, so the box belongs to the window active at that
        // moment; with none active the parent is null.
        QWidget *parent = QApplication::activeWindow();
        switch (kind) {
        case Messages::Kind::Error: QMessageBox::critical(parent, title(), message); break;
        case Messages::Kind::Warning: QMessageBox::warning(parent, title(), message); break;
        case Messages::Kind::Information: QMessageBox::information(parent, title(), message); break;
        }
    });
}

bool askToKeepWhatWasRead(const QString &damage)
{
    using Localisation::translated;
    const Localisation::Language language = Localisation::current();
    QMessageBox box(QMessageBox::Warning, title(),
                    damage + QStringLiteral("\n\n") + translated("Open what was read?", language), QMessageBox::NoButton,
                    QApplication::activeWindow());
    box.setObjectName(QStringLiteral("KeepWhatWasReadBox"));
    QPushButton *open = box.addButton(translated("Open what was read", language), QMessageBox::AcceptRole);
    QPushButton *refuse = box.addButton(translated("Do not open", language), QMessageBox::RejectRole);
    open->setObjectName(QStringLiteral("KeepButton"));
    refuse->setObjectName(QStringLiteral("RefuseButton"));
    // The safe answer is the default: a slip of Enter changes nothing.
    box.setDefaultButton(refuse);
    // Escape counts as a click on refuse, so the comparison below is true just for the open
    // button.
    box.setEscapeButton(refuse);
    box.exec();
    return box.clickedButton() == open;
}

} // namespace MessageBoxes

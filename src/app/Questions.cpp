/*
 * Asks through a modal box and returns true for Yes alone; the file question builds its text and
 * goes through the same box.
 */
#include "app/Questions.h"

#include "app/Localisation.h"
#include "app/MessageBoxes.h"

#include <QDir>
#include <QMessageBox>
#include <QPushButton>

namespace Questions {

bool askYesNo(QWidget *parent, const QString &objectName, const QString &text, bool russian)
{
    QMessageBox box(QMessageBox::Question, MessageBoxes::title(), text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setObjectName(objectName);
    box.setDefaultButton(QMessageBox::No);
    if (russian) {
        box.button(QMessageBox::Yes)->setText(Localisation::translated("Yes", true));
        box.button(QMessageBox::No)->setText(Localisation::translated("No", true));
    }
    // Closing the box or pressing Escape gives No, so just an explicit Yes lets the caller go on.
    return box.exec() == QMessageBox::Yes;
}

bool mayReplace(QWidget *parent, const QString &path, bool russian)
{
    // Native separators are for display only; path itself stays as given.
    const QString shown = QDir::toNativeSeparators(path);
    const QString text = Localisation::translated("The file \"%1\" already exists. Replace it?", russian).arg(shown);
    return askYesNo(parent, QStringLiteral("ReplaceFileBox"), text, russian);
}

} // namespace Questions

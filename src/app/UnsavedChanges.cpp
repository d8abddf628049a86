/*
 * Keeps one replaceable function that decides what becomes of unsaved work, and offers a message
 * box with the matching signature. The box has to be passed to setAsker before asker() can reach
 * it.
 */
#include "app/UnsavedChanges.h"

#include "app/Localisation.h"
#include "app/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace UnsavedChanges {
namespace {
Asker &current()
{
    // Starts as an empty function, and calling an empty one throws, so test asker() before the
    // call.
    static Asker asker;
    return asker;
}
} // namespace

void setAsker(Asker asker) { current() = std::move(asker); }
const Asker &asker() { return current(); }

Answer askWithMessageBox(QWidget *parent, bool russian)
{
    QMessageBox box(QMessageBox::Question, MessageBoxes::title(),
                    Localisation::translated("Save changes to the project?", russian),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    box.setObjectName(QStringLiteral("UnsavedChangesBox"));
    box.setDefaultButton(QMessageBox::Save);
    if (russian) {
        box.button(QMessageBox::Save)->setText(Localisation::translated("Save", true));
        box.button(QMessageBox::Discard)->setText(Localisation::translated("Discard", true));
        box.button(QMessageBox::Cancel)->setText(Localisation::translated("Cancel", true));
    }
    switch (box.exec()) {
    case QMessageBox::Save: return Answer::Save;
    case QMessageBox::Discard: return Answer::Discard;
    // Escape and the window's close button also end here, as Cancel.
    default: return Answer::Cancel;
    }
}

} // namespace UnsavedChanges

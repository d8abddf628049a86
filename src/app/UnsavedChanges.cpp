#include "app/UnsavedChanges.h"

#include "app/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace UnsavedChanges {
namespace {
Asker &current()
{
    static Asker asker;
    return asker;
}
} // namespace

void setAsker(Asker asker) { current() = std::move(asker); }
const Asker &asker() { return current(); }

Answer askWithMessageBox(QWidget *parent, bool russian)
{
    QMessageBox box(QMessageBox::Question, MessageBoxes::title(),
                    russian ? QStringLiteral("Сохранить изменения в проекте?")
                            : QStringLiteral("Save changes to the project?"),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    box.setObjectName(QStringLiteral("UnsavedChangesBox"));
    box.setDefaultButton(QMessageBox::Save);
    if (russian) {
        box.button(QMessageBox::Save)->setText(QStringLiteral("Сохранить"));
        box.button(QMessageBox::Discard)->setText(QStringLiteral("Не сохранять"));
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("Отмена"));
    }
    switch (box.exec()) {
    case QMessageBox::Save: return Answer::Save;
    case QMessageBox::Discard: return Answer::Discard;
    default: return Answer::Cancel;
    }
}

} // namespace UnsavedChanges

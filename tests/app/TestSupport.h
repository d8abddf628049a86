#pragma once
// Small helpers shared by the window suites.

#include "CoreTestSupport.h"
#include "core/base/AppError.h"

#include <QList>
#include <QPair>
#include <QString>
#include <algorithm>
#include <functional>
#include <memory>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>

// Looks for the modal file dialog every 20 ms for up to 4 s. Each retry owns the callable: a
// closure that held itself would never be freed.
inline void whenFileDialogOpens(std::function<void(QFileDialog *)> act, int triesLeft)
{
    auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
    if (dialog) {
        act(dialog);
    } else if (triesLeft > 0) {
        QTimer::singleShot(20, [act = std::move(act), triesLeft]() mutable {
            whenFileDialogOpens(std::move(act), triesLeft - 1);
        });
    }
}

// Runs `act` on the next modal file dialog once it is open.
inline void onNextFileDialog(std::function<void(QFileDialog *)> act)
{
    QTimer::singleShot(0, [act = std::move(act)]() mutable { whenFileDialogOpens(std::move(act), 200); });
}

// Answers the next modal file dialog: picks the name filter, types the whole path into its
// file name box and accepts (selectFile alone races the dialog's directory listing).
// afterAccept runs once the dialog is accepted, before the program goes on with the file.
inline void answerNextFileDialog(const QString &path, int filterIndex = -1, std::function<void()> afterAccept = {})
{
    onNextFileDialog([path, filterIndex, afterAccept](QFileDialog *dialog) {
        if (filterIndex >= 0)
            dialog->selectNameFilter(dialog->nameFilters().value(filterIndex));
        if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            edit->setText(path);
        // Both for a file that is there: the typed name alone is lost when a progress window came
        // and went before; a name in a missing folder is only typed.
        // A save dialog that offered a name of its own selects the new one too, or the
        // offered name can come back once the folder's listing arrives.
        if (QFileInfo::exists(path) || dialog->acceptMode() == QFileDialog::AcceptSave)
            dialog->selectFile(path);
        static_cast<QDialog *>(dialog)->accept();
        if (afterAccept)
            afterAccept();
    });
}

// Cancels the next modal file dialog.
inline void cancelNextFileDialog()
{
    onNextFileDialog([](QFileDialog *dialog) { dialog->reject(); });
}

// Answers the next modal message box with `button` once it is open (looking every 20 ms for
// up to 4 s), after handing its object name and text to `seen`.
inline void answerNextMessageBox(int button, std::function<void(const QString &name, const QString &text)> seen = {},
                                 int triesLeft = 200)
{
    QTimer::singleShot(triesLeft == 200 ? 0 : 20, [button, seen = std::move(seen), triesLeft]() mutable {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            if (triesLeft > 0)
                answerNextMessageBox(button, std::move(seen), triesLeft - 1);
            return;
        }
        if (seen)
            seen(box->objectName(), box->text());
        if (QAbstractButton *chosen = box->button(static_cast<QMessageBox::StandardButton>(button)))
            chosen->click();
        else
            box->reject();
    });
}


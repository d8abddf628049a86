/*
 * Adds two behaviours to a QFileDialog by connecting to its signals, with the dialog as context so
 * that the connections end with it. The settings value is named after the dialog's objectName,
 * which therefore has to be set before keepFolder and differ between dialogs.
 */
#include "app/FileDialogs.h"

#include "app/SettingsStore.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

namespace FileDialogs {

QString folderSetting(const QFileDialog *dialog) { return dialog->objectName() + QStringLiteral("Folder"); }

void keepFolder(QFileDialog *dialog)
{
    // A stored folder that no longer exists is passed over, and the dialog keeps its own
    // directory.
    const QString stored = SettingsStore::readText(*SettingsStore::open(), folderSetting(dialog));
    if (!stored.isEmpty() && QFileInfo(stored).isDir())
        dialog->setDirectory(stored);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [dialog](const QString &file) {
        // A relative name is resolved against the dialog's directory; an absolute one stays as it
        // is.
        const QString folder = QFileInfo(QDir(dialog->directory()).absoluteFilePath(file)).absolutePath();
        auto settings = SettingsStore::open();
        SettingsStore::writeText(*settings, folderSetting(dialog), folder);
        // A store that refuses the folder costs only the convenience: the dialog still opens.
        settings->sync();
    });
}

void closeCompletionOnFinish(QFileDialog *dialog)
{
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog] {
        for (QCompleter *completer : dialog->findChildren<QCompleter *>()) {
            if (completer->popup())
                completer->popup()->hide();
        }
    });
}

} // namespace FileDialogs

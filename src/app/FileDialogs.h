#pragma once
// What the four file dialogs do beyond Qt's own: each starts in the folder of its last use, kept
// in the settings, and no name completion is left on the screen after it closes.

#include <QString>

class QFileDialog;

namespace FileDialogs {

// The settings value that keeps a dialog's last folder.
QString folderSetting(const QFileDialog *dialog);

// Opens the dialog in its stored folder and stores the folder of every file chosen in it.
void keepFolder(QFileDialog *dialog);

// Hides the file name completion when the dialog closes: accepted with Enter, Qt leaves its popup
// standing over the window until the next click.
void closeCompletionOnFinish(QFileDialog *dialog);

} // namespace FileDialogs

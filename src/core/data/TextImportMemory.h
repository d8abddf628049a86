#pragma once
// What the import dialog remembers between files, in the user's settings: the options chosen
// last and the guess they were chosen over, so that a file that guesses alike ("a file like
// this") starts from that choice, and, when the user asked so, opens without the dialog.

#include "core/data/TextTable.h"

namespace TextImportMemory {

// The options to start from: the last choice when it was made for the same guess, else the guess.
TextTableOptions preset(const TextTableGuess &guess);
// The dialog may be skipped: "Don't ask again" is on, the guess is unambiguous, and no other
// kind of file was chosen for last.
bool skipDialog(const TextTableGuess &guess);
void remember(const TextTableGuess &guess, const TextTableOptions &chosen, bool dontAskAgain);

// "Don't ask again for files like this", also an option of the options dialog.
bool dontAskAgain();
void setDontAskAgain(bool on);

} // namespace TextImportMemory

/*
 * Keeps three settings: the last import's guess and the choice made over it, both as option texts,
 * and the flag that skips the dialog. remember() writes them together; preset() and skipDialog()
 * compare the stored guess text with that of the new guess to tell a like file from another.
 */
#include "core/data/TextImportMemory.h"

#include "core/base/UserSettings.h"

namespace TextImportMemory {
namespace {

const QString kGuess = QStringLiteral("TextImport/Guess");
const QString kChoice = QStringLiteral("TextImport/Choice");
const QString kDontAsk = QStringLiteral("TextImport/DontAsk");

} // namespace

TextTableOptions preset(const TextTableGuess &guess)
{
    const auto settings = openUserSettings();
    if (settings->value(kGuess).toString() != optionsText(guess.options))
        return guess.options;
    return optionsFromText(settings->value(kChoice).toString(), guess.options);
}

bool skipDialog(const TextTableGuess &guess)
{
    const auto settings = openUserSettings();
    const QString remembered = settings->value(kGuess).toString();
    // With the flag on and no guess stored yet, as after setDontAskAgain() alone, an unambiguous
    // guess skips the dialog too.
    return settings->value(kDontAsk).toBool() && !guess.ambiguous
           && (remembered.isEmpty() || remembered == optionsText(guess.options));
}

void remember(const TextTableGuess &guess, const TextTableOptions &chosen, bool dontAskAgain)
{
    const auto settings = openUserSettings();
    settings->setValue(kGuess, optionsText(guess.options));
    settings->setValue(kChoice, optionsText(chosen));
    settings->setValue(kDontAsk, dontAskAgain);
}

bool dontAskAgain() { return openUserSettings()->value(kDontAsk).toBool(); }

void setDontAskAgain(bool on) { openUserSettings()->setValue(kDontAsk, on); }

} // namespace TextImportMemory

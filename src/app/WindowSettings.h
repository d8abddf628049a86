#pragma once
// The window's settings: the options dialog's visual choices and the language, read when the
// window is first shown, written when it closes, the language also when it is chosen.

#include "app/Localisation.h"

#include <QString>

class TForm4;

class WindowSettings
{
public:
    // The options dialog whose controls hold the visual choices; null until there is one.
    void useOptions(TForm4 *options) { options_ = options; }

    // "Rus" or "Eng" as last read from or written to the settings; empty when none was stored.
    QString languageCode;

    // Creates the settings with the form defaults the first time, reads the choices into the
    // options' controls (their handlers bring the charts in line) and shows the language.
    // Throws when the settings cannot be created.
    void load();
    // Writes the visual choices (not the language) when settings exist.
    void store() const;
    // Stores the chosen language at once and shows it; a store that fails keeps the old one.
    void chooseLanguage(Localisation::Language language);

private:
    TForm4 *options_ = nullptr;
};

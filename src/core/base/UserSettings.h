#pragma once
// The user's settings: "SoftWare\Vespral System" of the current user (the registry on Windows,
// an INI file in the user's config folder elsewhere), opened afresh for every access.

#include <QSettings>
#include <memory>

inline std::unique_ptr<QSettings> openUserSettings()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("SoftWare"),
                                       QStringLiteral("Vespral System"));
}

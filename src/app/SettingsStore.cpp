/*
 * Reads and writes the user's options through QSettings, matching value names without regard to
 * case on every platform. Reads look up the stored spelling first and fall back to a default when
 * the value is absent or unusable. Writes first remove other spellings of the name, then set the
 * value; sync() in createWithDefaults or commit pushes it out and brings errors to light.
 */
#include "app/SettingsStore.h"

#include "core/base/AppError.h"

#include <QFileInfo>
#include <QVariant>

namespace SettingsStore {
namespace {

// The stored spelling of a value name, or an empty text when there is no such value.
QString storedKey(const QSettings &settings, const QString &name)
{
    // An exact spelling wins; otherwise the first match in allKeys() is taken, so reading
    // "PPlegend" finds a stored "PPLegend".
    if (settings.contains(name))
        return name;
    const QStringList keys = settings.allKeys();
    for (const QString &key : keys) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return key;
    }
    return {};
}

// Without this, a leftover "PPlegend" would be read by its exact name ahead of a newly written
// "PPLegend".
void removeOtherSpellings(QSettings &settings, const QString &name)
{
    const QStringList keys = settings.allKeys();
    for (const QString &key : keys) {
        if (key != name && key.compare(name, Qt::CaseInsensitive) == 0)
            settings.remove(key);
    }
}

} // namespace

std::unique_ptr<QSettings> open()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("SoftWare"),
                                       QStringLiteral("Vespral System"));
}

bool exists(const QSettings &settings)
{
#ifdef Q_OS_WIN
    Q_UNUSED(settings);
    // Looks from the parent key, so the check does not depend on the key holding any values.
    const QSettings software(QStringLiteral("HKEY_CURRENT_USER\\SoftWare"), QSettings::NativeFormat);
    return software.childGroups().contains(QStringLiteral("Vespral System"), Qt::CaseInsensitive);
#else
    return QFileInfo(settings.fileName()).isFile();
#endif
}

bool createWithDefaults(QSettings &settings)
{
    writeText(settings, QString::fromLatin1(languageName), QString::fromLatin1(english));
    for (const VisualSetting &setting : visualSettings)
        writeBool(settings, QString::fromLatin1(setting.writeName), setting.formDefault);
    // Must come before exists(), which elsewhere than on Windows looks for a file that may not be
    // there until the values are written out.
    settings.sync();
    return settings.status() == QSettings::NoError && exists(settings);
}

QString readText(const QSettings &settings, const QString &name, const QString &fallback)
{
    const QString key = storedKey(settings, name);
    if (key.isEmpty())
        return fallback;
    const QVariant value = settings.value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : fallback;
}

QString readLanguage(const QSettings &settings)
{
    // The value, unlike its name, is compared with regard to case: "rus" reads as English.
    const QString stored = readText(settings, QString::fromLatin1(languageName));
    return QString::fromLatin1(stored == QLatin1String(russian) ? russian : english);
}

bool readBool(const QSettings &settings, const QString &name, bool fallback)
{
    const QString key = storedKey(settings, name);
    if (key.isEmpty())
        return fallback;
    const QVariant value = settings.value(key);
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toLongLong() != 0;
    case QMetaType::QString: {
        // INI files keep every value as text: an integer is a text of decimal digits.
        bool ok = false;
        // "0" gives false and "7" true, while "true" is no number and gives the fallback.
        const qlonglong number = value.toString().toLongLong(&ok);
        return ok ? number != 0 : fallback;
    }
    default:
        return fallback;
    }
}

void writeBool(QSettings &settings, const QString &name, bool value)
{
    removeOtherSpellings(settings, name);
    settings.setValue(name, value ? 1 : 0);
}

void writeText(QSettings &settings, const QString &name, const QString &value)
{
    removeOtherSpellings(settings, name);
    settings.setValue(name, value);
}

void commit(QSettings &settings, const QString &firstName)
{
    // setValue may only cache, so the status tells about a failed write only after this.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw AppError(QStringLiteral("Failed to set data for '%1'").arg(firstName));
}

} // namespace SettingsStore

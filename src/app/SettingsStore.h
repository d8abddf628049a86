#pragma once
// The user's stored options: the key "SoftWare\Vespral System" of the current user (the registry
// on Windows, an INI file in the user's config folder elsewhere). Value names are compared without
// regard to case, as registry names are, so "PPLegend" and "PPlegend" are one value everywhere.

#include <QSettings>
#include <QString>
#include <array>
#include <memory>

namespace SettingsStore {

// One boolean option: written under writeName, read under readName.
struct VisualSetting
{
    const char *writeName;
    const char *readName;
    bool formDefault;
};

// The visual options in the order the show step reads them and the close step writes them.
// Each line-type pair is Thin then Fat.
inline constexpr std::array<VisualSetting, 12> visualSettings = {{
    {"HT", "HT", false},
    {"GraphLegend", "GraphLegend", true},
    {"Graph3D", "Graph3D", false},
    {"PPLegend", "PPlegend", false},
    {"PPPLegend", "PPPlegend", false},
    {"GraphLineTypeThin", "GraphLineTypeThin", true},
    {"GraphLineTypeFat", "GraphLineTypeFat", false},
    {"PPLineTypeThin", "PPLineTypeThin", true},
    {"PPLineTypeFat", "PPLineTypeFat", false},
    {"PPPLineTypeThin", "PPPLineTypeThin", true},
    {"PPPLineTypeFat", "PPPLineTypeFat", false},
    // Added after the first eleven: the charts' axes in the values they stand for.
    {"AxisValues", "AxisValues", false},
}};

inline constexpr const char *languageName = "Languages";
inline constexpr const char *english = "Eng";
inline constexpr const char *russian = "Rus";

// A fresh settings object on the key; one per access, never kept between handlers.
std::unique_ptr<QSettings> open();

// The key exists: the program has created it (or someone else has).
bool exists(const QSettings &settings);

// Creates the key with the form defaults (English, the visual options' form defaults). Returns false
// when the store refuses it.
bool createWithDefaults(QSettings &settings);

// A missing value, or one of another type, reads as the given default.
QString readText(const QSettings &settings, const QString &name, const QString &fallback = {});
bool readBool(const QSettings &settings, const QString &name, bool fallback);
// "Languages": "Rus" or "Eng". A missing value, or any other, reads as English like the form
// default it stands for, so that the language buttons switch from the first start on.
QString readLanguage(const QSettings &settings);

// Booleans are stored as the integers 1 and 0. A value spelled with other letter cases is
// replaced, so that the key holds one value per name.
void writeBool(QSettings &settings, const QString &name, bool value);
void writeText(QSettings &settings, const QString &name, const QString &value);

// Writes the pending values out; a store that refuses them fails with
// "Failed to set data for '<firstName>'", firstName being the first value of the write.
void commit(QSettings &settings, const QString &firstName);

// The settings object of one handler, created when the handler starts and destroyed however it
// ends.
class Session
{
public:
    Session() : settings_(open()) {}
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;
    QSettings &settings() { return *settings_; }

private:
    std::unique_ptr<QSettings> settings_;
};

} // namespace SettingsStore

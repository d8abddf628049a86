#include "app/WindowSettings.h"

#include "app/Options.h"
#include "app/SettingsStore.h"
#include "core/base/AppError.h"

#include <QCheckBox>
#include <QRadioButton>

#include <array>

namespace {

// The option controls in the order of SettingsStore::visualSettings.
std::array<QAbstractButton *, SettingsStore::visualSettings.size()> optionControls(const TForm4 &options)
{
    return {options.CheckBox3,    options.CheckBox2,    options.CheckBox1,    options.CheckBox4,
            options.CheckBox5,    options.RadioButton1, options.RadioButton2, options.RadioButton5,
            options.RadioButton6, options.RadioButton7, options.RadioButton8, options.AxisValuesBox};
}

// Stores the new language at once. A store that refuses it keeps the old language and reports.
void storeLanguage(QString &languageCode, const char *code)
{
    const QString previous = languageCode;
    languageCode = QString::fromLatin1(code);
    SettingsStore::Session session;
    QSettings &settings = session.settings();
    if (!SettingsStore::exists(settings))
        return;
    const QString name = QString::fromLatin1(SettingsStore::languageName);
    SettingsStore::writeText(settings, name, languageCode);
    try {
        SettingsStore::commit(settings, name);
    } catch (...) {
        languageCode = previous;
        throw;
    }
}

} // namespace

void WindowSettings::load()
{
    {
        SettingsStore::Session session;
        QSettings &settings = session.settings();
        // There is no installer: the first show creates the key with the form defaults, so that
        // the options persist and the language can be switched.
        if (!SettingsStore::exists(settings) && !SettingsStore::createWithDefaults(settings)) {
            if (options_) {
                options_->RadioButton3->setEnabled(false);
                options_->RadioButton4->setEnabled(false);
            }
            throw AppError(
                QStringLiteral("Failed to set data for '%1'").arg(QLatin1String(SettingsStore::languageName)));
        }
        languageCode = SettingsStore::readLanguage(settings);

        // Each change of a control runs its handler, which brings the chart or tool bar in line.
        if (options_) {
            const auto controls = optionControls(*options_);
            for (std::size_t i = 0; i < controls.size(); ++i) {
                const SettingsStore::VisualSetting &setting = SettingsStore::visualSettings[i];
                const bool value =
                    SettingsStore::readBool(settings, QString::fromLatin1(setting.readName), setting.formDefault);
                // An exclusive radio button is cleared only by selecting its partner: a pair stored
                // with both values false keeps its current choice, both true ends on Fat.
                if (value || !qobject_cast<QRadioButton *>(controls[i]))
                    controls[i]->setChecked(value);
            }
        }
    }
    if (languageCode == QLatin1String(SettingsStore::russian))
        Localisation::applyLanguage(Localisation::Language::Russian);
    else
        Localisation::Switch::instance().applyHints(Localisation::Language::English);
}

void WindowSettings::store() const
{
    SettingsStore::Session session;
    QSettings &settings = session.settings();
    if (!options_ || !SettingsStore::exists(settings))
        return;
    const auto controls = optionControls(*options_);
    bool thin = false;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const QString name = QString::fromLatin1(SettingsStore::visualSettings[i].writeName);
        bool value = controls[i]->isChecked();
        // The Fat value is the negation of its Thin value, so a stored pair is always sound.
        if (qobject_cast<QRadioButton *>(controls[i])) {
            const bool isThin = (i - 5) % 2 == 0;
            if (isThin)
                thin = value;
            else
                value = !thin;
        }
        SettingsStore::writeBool(settings, name, value);
    }
    SettingsStore::commit(settings, QString::fromLatin1(SettingsStore::visualSettings.front().writeName));
}

void WindowSettings::chooseLanguage(Localisation::Language language)
{
    const bool russian = language == Localisation::Language::Russian;
    // Only a change of the language stored is a choice.
    if (languageCode != QLatin1String(russian ? SettingsStore::english : SettingsStore::russian))
        return;
    try {
        storeLanguage(languageCode, russian ? SettingsStore::russian : SettingsStore::english);
    } catch (...) {
        if (options_)
            (russian ? options_->RadioButton3 : options_->RadioButton4)->setChecked(true);
        throw;
    }
    // Texts only: the options, the charts and every tab keep what the user set since the start,
    // none of it stored yet.
    Localisation::applyLanguage(language);
}

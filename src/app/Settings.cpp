#include "app/Main.h"

#include "core/base/AppError.h"
#include "app/GraphTab.h"
#include "app/Localisation.h"
#include "app/Options.h"
#include "app/EmptyCellsOption.h"
#include "app/HelpPage.h"
#include "app/PortraitTab.h"
#include "app/SettingsStore.h"
#include "core/data/TextImportMemory.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolBar>

namespace {

// The option controls in the order of SettingsStore::visualSettings.
std::array<QAbstractButton *, SettingsStore::visualSettings.size()> optionControls(const TForm4 &options)
{
    return {options.CheckBox3,    options.CheckBox2,    options.CheckBox1,    options.CheckBox4,
            options.CheckBox5,    options.RadioButton1, options.RadioButton2, options.RadioButton5,
            options.RadioButton6, options.RadioButton7, options.RadioButton8};
}

} // namespace

void TForm1::ShowactionExecute()
{
    {
        SettingsStore::Session session;
        QSettings &settings = session.settings();
        // There is no installer: the first show creates the key with the form defaults, so that
        // the options persist and the language can be switched.
        if (!SettingsStore::exists(settings) && !SettingsStore::createWithDefaults(settings)) {
            Form4->RadioButton3->setEnabled(false);
            Form4->RadioButton4->setEnabled(false);
            throw AppError(
                QStringLiteral("Failed to set data for '%1'").arg(QLatin1String(SettingsStore::languageName)));
        }
        LanguageCode = SettingsStore::readLanguage(settings);

        // Each change of a control runs its handler, which brings the chart or tool bar in line.
        const auto controls = optionControls(*Form4);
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
    if (LanguageCode == QLatin1String(SettingsStore::russian))
        Localisation::applyLanguage(Localisation::Language::Russian);
    else {
        Localisation::applyHints(Localisation::Language::English);
        Localisation::fitCaptions();
    }
}

void TForm1::FormClose()
{
    SettingsStore::Session session;
    QSettings &settings = session.settings();
    if (!SettingsStore::exists(settings))
        return;
    const auto controls = optionControls(*Form4);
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

void TForm4::CheckBox1Click()
{
    if (Form1)
        Form1->graphTab()->flipView3D();
}

void TForm4::CheckBox2Click()
{
    if (Form1)
        Form1->graphTab()->flipLegend();
}

void TForm4::CheckBox4Click()
{
    if (Form1)
        Form1->phaseTab()->flipLegend();
}

void TForm4::CheckBox5Click()
{
    if (Form1)
        Form1->pseudoPhaseTab()->flipLegend();
}

void TForm4::CheckBox3Click()
{
    if (!Form1)
        return;
    Form1->ToolBar1->setVisible(Form1->ToolBar1->isHidden());
    Form1->FormResize();
}

void TForm4::RadioButton1Click()
{
    if (Form1)
        Form1->graphTab()->setLineWidth(1);
}

void TForm4::RadioButton2Click()
{
    if (Form1)
        Form1->graphTab()->setLineWidth(2);
}

void TForm4::RadioButton5Click()
{
    if (Form1)
        Form1->phaseTab()->setLineWidth(1);
}

void TForm4::RadioButton6Click()
{
    if (Form1)
        Form1->phaseTab()->setLineWidth(2);
}

void TForm4::RadioButton7Click()
{
    if (Form1)
        Form1->pseudoPhaseTab()->setLineWidth(1);
}

void TForm4::RadioButton8Click()
{
    if (Form1)
        Form1->pseudoPhaseTab()->setLineWidth(2);
}

void TForm4::DontAskBoxClick() { TextImportMemory::setDontAskAgain(DontAskBox->isChecked()); }

void TForm4::HelpInBrowserBoxClick() { HelpPage::setInBrowser(HelpInBrowserBox->isChecked()); }

void TForm4::SkipEmptyCellsBoxClick()
{
    const EmptyCells emptyCells = SkipEmptyCellsBox->isChecked() ? EmptyCells::Skip : EmptyCells::EndColumn;
    EmptyCellsOption::store(emptyCells);
    if (Form1)
        Form1->setEmptyCells(emptyCells);
}

void TForm4::showEvent(QShowEvent *event)
{
    // The import dialog sets this choice too: the box shows what is stored now.
    const QSignalBlocker quiet(DontAskBox);
    DontAskBox->setChecked(TextImportMemory::dontAskAgain());
    const QSignalBlocker quietHelp(HelpInBrowserBox);
    HelpInBrowserBox->setChecked(HelpPage::inBrowser());
    const QSignalBlocker quietColumns(SkipEmptyCellsBox);
    SkipEmptyCellsBox->setChecked(EmptyCellsOption::stored() == EmptyCells::Skip);
    QDialog::showEvent(event);
}

void TForm4::Button1Click() { accept(); }

// Draws the help pages' pictures from the program itself, in English and in Russian: the text
// import dialog on an example table, the options dialog, and the main window on each of its tabs
// with the examples drawn (the window's client area, as it opens on the screen).
//   vespral_help_pictures TABLE.csv HELP_FOLDER [EXAMPLES_FOLDER]
// writes HELP_FOLDER/Eng/import-dialog.png, HELP_FOLDER/Eng/options.png, with EXAMPLES_FOLDER
// also window-database.png, window-graph.png, window-phase.png, window-pseudo.png,
// window-delay.png and window-invariants.png, and the same in Rus/. Run it on a real display
// (QT_QPA_PLATFORM=xcb) for the fonts and the look a user sees.
#include "app/Localisation.h"
#include "app/Main.h"
#include "app/Options.h"
#include "app/SettingsStore.h"
#include "app/TextImportDialog.h"
#include "app/WidgetFactory.h"
#include "core/base/AppError.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>

namespace {

using Localisation::Language;

QImage picture(QWidget &dialog)
{
    dialog.show();
    QApplication::processEvents();
    return dialog.grab().toImage();
}

QImage importDialog(const QString &table, Language language)
{
    bool cutShort = false;
    QByteArray head = readTextTableHead(table, &cutShort);
    const TextTableGuess guess = guessTextTable(head, cutShort);
    TextImportDialog dialog(std::move(head), cutShort, guess, guess.options, language);
    return picture(dialog);
}

QImage optionsDialog(Language language)
{
    TForm4 options;
    if (language == Language::Russian) {
        Localisation::applyTo(Localisation::Window::Options, &options, language);
        options.RadioButton4->setChecked(true);
    }
    return picture(options);
}

// The window as the user sees it on a tab, the menus and the tool bar included.
QImage windowOn(TForm1 &window, QWidget *tab)
{
    window.PageControl1->setCurrentWidget(tab);
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    for (VespralChart *chart : tab->findChildren<VespralChart *>())
        chart->replot();
    QApplication::processEvents();
    return window.grab().toImage();
}

// The main window's pictures: the example project on the first four tabs, the convection loop's
// delay portrait, and the invariants of the Hénon map.
QList<std::pair<QImage, QString>> windowPictures(const QDir &examples, Language language)
{
    {
        // The window shows the stored language, as it does at a start.
        auto settings = SettingsStore::open();
        SettingsStore::createWithDefaults(*settings);
        SettingsStore::writeText(*settings, QString::fromLatin1(SettingsStore::languageName),
                                 QString::fromLatin1(language == Language::Russian ? SettingsStore::russian
                                                                                   : SettingsStore::english));
        settings->sync();
    }
    QList<std::pair<QImage, QString>> pictures;
    TForm1 window;
    window.show();
    QApplication::processEvents();
    window.openStartFile(examples.filePath(QStringLiteral("oscillations.vpr")));
    pictures.append({windowOn(window, window.TabSheet1), QStringLiteral("window-database.png")});
    pictures.append({windowOn(window, window.TabSheet2), QStringLiteral("window-graph.png")});
    pictures.append({windowOn(window, window.TabSheet3), QStringLiteral("window-phase.png")});
    pictures.append({windowOn(window, window.TabSheet4), QStringLiteral("window-pseudo.png")});

    window.openStartFile(examples.filePath(QStringLiteral("convection.vdb")));
    window.PageControl1->setCurrentWidget(window.TabSheet5);
    window.ComboBox5->setCurrentIndex(1); // the loop flow
    window.RadioButton8->setChecked(true);
    window.ComboBox6->setCurrentIndex(1); // dimension 3
    window.Button9->click();
    pictures.append({windowOn(window, window.TabSheet5), QStringLiteral("window-delay.png")});

    window.openStartFile(examples.filePath(QStringLiteral("henon.vdb")));
    window.ComboBox5->setCurrentIndex(1); // x
    window.CheckBox6->setChecked(false);
    window.SpinEdit1->setValue(1);
    window.ComboBox6->setCurrentIndex(0);
    window.PageControl1->setCurrentWidget(window.TabSheet6);
    window.TabSheet6->findChild<QSpinBox *>(QStringLiteral("SpinEdit3"))->setValue(1);
    window.TabSheet6->findChild<QSpinBox *>(QStringLiteral("SpinEdit4"))->setValue(2);
    window.TabSheet6->findChild<QPushButton *>(QStringLiteral("Button12"))->click();
    pictures.append({windowOn(window, window.TabSheet6), QStringLiteral("window-invariants.png")});
    return pictures;
}

} // namespace

int main(int argc, char *argv[])
{
    // No display is needed, and the user's own stored choices are neither shown nor changed.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());

    QApplication app(argc, argv);
    QApplication::setFont(WidgetFactory::formFont());
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3 && arguments.size() != 4) {
        std::fprintf(stderr, "usage: vespral_help_pictures TABLE.csv HELP_FOLDER [EXAMPLES_FOLDER]\n");
        return 2;
    }
    const QDir help(arguments.at(2));
    try {
        for (const auto &[language, folder] : {std::pair{Language::English, "Eng"}, std::pair{Language::Russian, "Rus"}}) {
            const QDir out(help.filePath(QLatin1String(folder)));
            QList<std::pair<QImage, QString>> pictures = {
                {importDialog(arguments.at(1), language), QStringLiteral("import-dialog.png")},
                {optionsDialog(language), QStringLiteral("options.png")},
            };
            if (arguments.size() == 4)
                pictures += windowPictures(QDir(arguments.at(3)), language);
            for (const auto &[image, name] : pictures) {
                const QString path = out.filePath(name);
                if (!image.save(path, "PNG")) {
                    std::fprintf(stderr, "%s: cannot write\n", qPrintable(path));
                    return 1;
                }
            }
        }
    } catch (const AppError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}

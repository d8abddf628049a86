// Draws the help pages' pictures of the dialogs from the dialogs themselves, in English and in
// Russian: the text import dialog on an example table, and the options dialog.
//   vespral_help_pictures TABLE.csv HELP_FOLDER
// writes HELP_FOLDER/Eng/import-dialog.png, HELP_FOLDER/Eng/options.png and the same in Rus/.
#include "app/Localisation.h"
#include "app/Options.h"
#include "app/TextImportDialog.h"
#include "app/WidgetFactory.h"
#include "core/base/AppError.h"

#include <QApplication>
#include <QDir>
#include <QRadioButton>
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
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: vespral_help_pictures TABLE.csv HELP_FOLDER\n");
        return 2;
    }
    const QDir help(arguments.at(2));
    try {
        for (const auto &[language, folder] : {std::pair{Language::English, "Eng"}, std::pair{Language::Russian, "Rus"}}) {
            const QDir out(help.filePath(QLatin1String(folder)));
            const std::pair<QImage, QString> pictures[] = {
                {importDialog(arguments.at(1), language), out.filePath(QStringLiteral("import-dialog.png"))},
                {optionsDialog(language), out.filePath(QStringLiteral("options.png"))},
            };
            for (const auto &[image, path] : pictures) {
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

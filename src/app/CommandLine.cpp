#include "app/CommandLine.h"

#include "app/HelpPage.h"
#include "core/base/Version.h"

#include <QCommandLineParser>
#include <cstdio>

namespace CommandLine {
namespace {

// The parser with every option; parse() and the help text share it.
struct Options
{
    QCommandLineParser parser;
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show the options.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("Show the version.")};
    QCommandLineOption helpPage{QStringLiteral("help-page"),
                                QStringLiteral("Print the help page F1 opens in <language> (eng or rus)."),
                                QStringLiteral("language")};

    Options()
    {
        parser.setApplicationDescription(QStringLiteral("Looks at measured time series by their shape."));
        parser.addPositionalArgument(QStringLiteral("file"),
                                     QStringLiteral("A project, data base or workbook to open in the window."),
                                     QStringLiteral("[FILE]"));
        helpPage.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOptions({help, version, helpPage});
    }
};

void print(std::FILE *stream, const QString &text) { std::fputs(text.toLocal8Bit().constData(), stream); }

} // namespace

Request parse(const QStringList &arguments)
{
    Options options;
    Request request;
    if (!options.parser.parse(arguments)) {
        request.command = Command::Wrong;
        request.error = options.parser.errorText();
        request.unknownOption = !options.parser.unknownOptionNames().isEmpty();
        return request;
    }
    const QStringList files = options.parser.positionalArguments();
    if (!files.isEmpty())
        request.file = files.constFirst();
    if (options.parser.isSet(options.help)) {
        request.command = Command::Help;
    } else if (options.parser.isSet(options.version)) {
        request.command = Command::Version;
    } else if (options.parser.isSet(options.helpPage)) {
        const QString language = options.parser.value(options.helpPage);
        if (language != QLatin1String("eng") && language != QLatin1String("rus")) {
            request.command = Command::Wrong;
            request.error = QStringLiteral("Unknown language '%1': eng or rus.").arg(language);
            return request;
        }
        request.command = Command::HelpPage;
        request.russian = language == QLatin1String("rus");
    }
    return request;
}

int answer(const Request &request)
{
    switch (request.command) {
    case Command::Help:
        print(stdout, Options().parser.helpText());
        return Success;
    case Command::Version:
        print(stdout, versionText() + QLatin1Char('\n'));
        return Success;
    case Command::HelpPage: {
        const QString page = HelpPage::find(request.russian);
        if (page.isEmpty()) {
            print(stderr, QStringLiteral("vespral: no help page found\n"));
            return Failure;
        }
        print(stdout, page + QLatin1Char('\n'));
        return Success;
    }
    case Command::Wrong:
        print(stderr, QStringLiteral("vespral: %1\nTry 'vespral --help'.\n").arg(request.error));
        return WrongUsage;
    case Command::Window:
        break;
    }
    return Success;
}

QString versionText() { return QStringLiteral("VESPRAL system " VESPRAL_VERSION); }

} // namespace CommandLine

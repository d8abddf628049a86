#include "app/CommandLine.h"

#include "app/HelpPage.h"
#include "core/base/Version.h"

#include <QCommandLineParser>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <optional>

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
    QCommandLineOption pictures{QStringLiteral("export-pictures"),
                                QStringLiteral("Rebuild FILE without a window and write its charts into <dir> "
                                               "(B, B-pp, B-ppp, B-dp, B-sp with the format's extension; the "
                                               "delay portrait and the spectrum are not saved in projects, so "
                                               "B-dp and B-sp stay empty)."),
                                QStringLiteral("dir")};
    QCommandLineOption curves{QStringLiteral("export-curves"),
                              QStringLiteral("Rebuild FILE without a window and write every standing curve to "
                                             "<file> as CSV (the delay portrait, not saved in projects, is never among them)."),
                              QStringLiteral("file")};
    QCommandLineOption format{QStringLiteral("format"),
                              QStringLiteral("Picture format: bmp (default), png, svg or pdf."),
                              QStringLiteral("format")};
    QCommandLineOption size{QStringLiteral("size"),
                            QStringLiteral("Picture size WxH in pixels (points for svg and pdf); default: the "
                                           "window's chart sizes."),
                            QStringLiteral("WxH")};
    RqaExport::Options rqa;
    QCommandLineOption language{QStringLiteral("language"),
                                QStringLiteral("Language of the window's texts: eng (default) or rus."),
                                QStringLiteral("language")};

    Options()
    {
        parser.setApplicationDescription(QStringLiteral("Looks at measured time series by their shape."));
        parser.addPositionalArgument(QStringLiteral("file"),
                                     QStringLiteral("A project, data base or workbook to open in the window, or "
                                                    "to export."),
                                     QStringLiteral("[FILE]"));
        helpPage.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOptions({help, version, helpPage, pictures, curves, format, size, language});
        parser.addOptions(rqa.all());
        parser.addOptions(SpectrumCommand::options());
    }
};

void print(std::FILE *stream, const QString &text) { std::fputs(text.toLocal8Bit().constData(), stream); }

std::optional<QSize> parseSize(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,5})[xX](\\d{1,5})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const int width = match.captured(1).toInt();
    const int height = match.captured(2).toInt();
    if (width < 1 || height < 1 || width > 16384 || height > 16384)
        return std::nullopt;
    return QSize(width, height);
}

std::optional<bool> russianLanguage(const QString &code)
{
    if (code == QLatin1String("eng"))
        return false;
    if (code == QLatin1String("rus"))
        return true;
    return std::nullopt;
}

// An option whose value goes into the request: how it is read (false when the value is not one
// it knows) and what is said then, %1 being the value.
struct ValueOption
{
    QCommandLineOption Options::*option;
    bool (*read)(const QString &value, Request &request);
    const char *wrongValue;
};

template <class T>
bool store(const std::optional<T> &value, T &into)
{
    if (value)
        into = *value;
    return value.has_value();
}

bool readFormat(const QString &value, Request &request)
{
    return store(ChartExport::formatFromName(value), request.format);
}
bool readSize(const QString &value, Request &request) { return store(parseSize(value), request.size); }
bool readLanguage(const QString &value, Request &request) { return store(russianLanguage(value), request.russian); }

constexpr const char *kWrongLanguage = "Unknown language '%1': eng or rus.";
constexpr ValueOption kHelpPage{&Options::helpPage, readLanguage, kWrongLanguage};
// The options of a picture export, in the order they are checked.
constexpr ValueOption kPictureOptions[] = {
    {&Options::format, readFormat, "Unknown picture format '%1': bmp, png, svg or pdf."},
    {&Options::size, readSize, "Wrong size '%1': width x height in pixels, e.g. 1600x1000."},
    {&Options::language, readLanguage, kWrongLanguage},
};
constexpr const char *kPictureOptionsAlone = "--format, --size and --language go with --export-pictures.";
constexpr const char *kSpectrumOptionsAlone =
    "--time-column, --method, --segment and --detrend go with --export-spectrum.";

void wrong(Request &request, const QString &message)
{
    request.command = Command::Wrong;
    request.error = message;
}

// Reads the option's value into the request when it is given; a wrong value makes the request wrong.
void readValue(const Options &options, const ValueOption &value, Request &request)
{
    const QCommandLineOption &option = options.*value.option;
    if (!options.parser.isSet(option))
        return;
    const QString text = options.parser.value(option);
    if (!value.read(text, request))
        wrong(request, QString::fromLatin1(value.wrongValue).arg(text));
}

bool anyPictureOption(const Options &options)
{
    return std::any_of(std::begin(kPictureOptions), std::end(kPictureOptions),
                       [&options](const ValueOption &value) { return options.parser.isSet(options.*value.option); });
}

// The export options, once the command is known to be an export.
void readExport(const Options &options, const QStringList &files, Request &request)
{
    const QCommandLineParser &parser = options.parser;
    const bool spectrum = SpectrumCommand::requested(parser);
    if (int(parser.isSet(options.pictures)) + int(parser.isSet(options.curves)) + int(parser.isSet(options.rqa.exportRqa))
            + int(spectrum)
        > 1)
        return wrong(request, QStringLiteral("--export-pictures, --export-curves, --export-rqa and --export-spectrum are "
                                             "given one at a time."));
    if (files.isEmpty())
        return wrong(request, QStringLiteral("The file to export is missing."));
    if (files.size() > 1)
        return wrong(request, QStringLiteral("One file to export, not %1.").arg(files.size()));

    if (!spectrum && SpectrumCommand::anyOwnOption(parser))
        return wrong(request, QString::fromLatin1(kSpectrumOptionsAlone));
    if (spectrum) {
        if (anyPictureOption(options))
            return wrong(request, QString::fromLatin1(kPictureOptionsAlone));
        const QList<QCommandLineOption> recurrence = options.rqa.all();
        for (const QCommandLineOption &option : recurrence)
            if (option.names() != options.rqa.column.names() && parser.isSet(option))
                return wrong(request, QStringLiteral("The recurrence options go with --export-rqa."));
        request.command = Command::ExportSpectrum;
        const QString problem = SpectrumCommand::read(parser, request.spectrum);
        if (!problem.isEmpty())
            wrong(request, problem);
        return;
    }
    if (parser.isSet(options.rqa.exportRqa)) {
        if (anyPictureOption(options))
            return wrong(request, QString::fromLatin1(kPictureOptionsAlone));
        request.command = Command::ExportRqa;
        request.outCsv = parser.value(options.rqa.exportRqa);
        if (request.outCsv.isEmpty())
            return wrong(request, QStringLiteral("The name of the CSV file is empty."));
        const QString error = RqaExport::read(parser, options.rqa, request.rqa);
        if (!error.isEmpty())
            wrong(request, error);
        return;
    }
    if (options.rqa.anySetting(parser))
        return wrong(request, QStringLiteral("The recurrence options go with --export-rqa."));
    if (parser.isSet(options.curves)) {
        if (anyPictureOption(options))
            return wrong(request, QString::fromLatin1(kPictureOptionsAlone));
        request.command = Command::ExportCurves;
        request.outCsv = parser.value(options.curves);
        if (request.outCsv.isEmpty())
            return wrong(request, QStringLiteral("The name of the CSV file is empty."));
        return;
    }
    request.command = Command::ExportPictures;
    request.outDir = parser.value(options.pictures);
    if (request.outDir.isEmpty())
        return wrong(request, QStringLiteral("The picture folder is empty."));
    for (const ValueOption &value : kPictureOptions) {
        readValue(options, value, request);
        if (request.command == Command::Wrong)
            return;
    }
}

} // namespace

Request parse(const QStringList &arguments)
{
    Options options;
    Request request;
    if (!options.parser.parse(arguments)) {
        wrong(request, options.parser.errorText());
        request.unknownOption = !options.parser.unknownOptionNames().isEmpty();
        return request;
    }
    const QCommandLineParser &parser = options.parser;
    const QStringList files = parser.positionalArguments();
    if (!files.isEmpty())
        request.file = files.constFirst();
    if (parser.isSet(options.help)) {
        request.command = Command::Help;
    } else if (parser.isSet(options.version)) {
        request.command = Command::Version;
    } else if (parser.isSet(options.helpPage)) {
        request.command = Command::HelpPage;
        readValue(options, kHelpPage, request);
    } else if (parser.isSet(options.pictures) || parser.isSet(options.curves) || parser.isSet(options.rqa.exportRqa)
               || SpectrumCommand::requested(parser)) {
        readExport(options, files, request);
    } else if (anyPictureOption(options)) {
        wrong(request, QString::fromLatin1(kPictureOptionsAlone));
    } else if (SpectrumCommand::anyOwnOption(parser)) {
        wrong(request, QString::fromLatin1(kSpectrumOptionsAlone));
    } else if (options.rqa.anySetting(parser)) {
        wrong(request, QStringLiteral("The recurrence options go with --export-rqa."));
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
    case Command::ExportPictures:
    case Command::ExportCurves:
    case Command::ExportSpectrum:
    case Command::ExportRqa:
        break;
    }
    return Success;
}

bool noDisplay()
{
    return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
           && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
}

void choosePlatform(const Request &request)
{
    if (request.isExport() && noDisplay())
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

QString versionText() { return QStringLiteral("VESPRAL system " VESPRAL_VERSION); }

} // namespace CommandLine

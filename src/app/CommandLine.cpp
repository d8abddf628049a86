#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace CommandLine {
namespace {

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

struct Options
{
    QCommandLineOption help{QStringLiteral("help")};
    QCommandLineOption version{QStringLiteral("version")};
    QCommandLineOption pictures{QStringLiteral("export-pictures")};
    QCommandLineOption curves{QStringLiteral("export-curves")};
    QCommandLineOption format{QStringLiteral("format")};
    QCommandLineOption size{QStringLiteral("size")};
    QCommandLineOption language{QStringLiteral("language")};
};

Options addOptions(QCommandLineParser &parser)
{
    Options o;
    parser.setApplicationDescription(
        QStringLiteral("VESPRAL system: measured time series by their shape. Without options, opens the window "
                       "(on FILE when given)."));
    o.help = parser.addHelpOption();
    o.version = parser.addVersionOption();
    o.pictures = QCommandLineOption(QStringLiteral("export-pictures"),
                                      QStringLiteral("Rebuild FILE without a window and write its charts into DIR."),
                                      QStringLiteral("DIR"));
    o.curves = QCommandLineOption(QStringLiteral("export-curves"),
                                    QStringLiteral("Rebuild FILE without a window and write every standing curve "
                                                   "as CSV."),
                                    QStringLiteral("OUT.csv"));
    o.format = QCommandLineOption(QStringLiteral("format"),
                                    QStringLiteral("Picture format: bmp (default), png, svg or pdf."),
                                    QStringLiteral("FORMAT"));
    o.size = QCommandLineOption(QStringLiteral("size"),
                                  QStringLiteral("Picture size in pixels (points for svg and pdf), e.g. 1600x1000; "
                                                 "default: the window's chart sizes."),
                                  QStringLiteral("WxH"));
    o.language = QCommandLineOption(QStringLiteral("language"),
                                      QStringLiteral("Language of the chart texts: eng (default) or rus."),
                                      QStringLiteral("LANG"));
    parser.addOptions({o.pictures, o.curves, o.format, o.size, o.language});
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("A project (.vpr), data base (.vdb) or workbook (.xls, .xlsx)."));

    return o;
}

} // namespace

QString usage()
{
    QCommandLineParser parser;
    addOptions(parser);
    return parser.helpText();
}

CommandLineRequest parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    const Options o = addOptions(parser);
    CommandLineRequest request;
    auto wrong = [&request](const QString &message) {
        request.error = message;
        return request;
    };
    if (!parser.parse(arguments))
        return wrong(parser.errorText());
    if (parser.isSet(o.help)) {
        request.mode = CommandLineRequest::Mode::Help;
        return request;
    }
    if (parser.isSet(o.version)) {
        request.mode = CommandLineRequest::Mode::Version;
        return request;
    }

    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        return wrong(QStringLiteral("One file at most, not %1.").arg(files.size()));
    request.file = files.value(0);

    const bool toPictures = parser.isSet(o.pictures);
    const bool toCurves = parser.isSet(o.curves);
    if (toPictures && toCurves)
        return wrong(QStringLiteral("--export-pictures and --export-curves are given one at a time."));
    const bool anyExportOption = parser.isSet(o.format) || parser.isSet(o.size) || parser.isSet(o.language);
    if (!toPictures && !toCurves) {
        if (anyExportOption)
            return wrong(QStringLiteral("--format, --size and --language go with --export-pictures."));
        return request;
    }
    if (request.file.isEmpty())
        return wrong(QStringLiteral("The file to export is missing."));

    if (toCurves) {
        if (anyExportOption)
            return wrong(QStringLiteral("--format, --size and --language go with --export-pictures."));
        request.mode = CommandLineRequest::Mode::ExportCurves;
        request.outCsv = parser.value(o.curves);
        if (request.outCsv.isEmpty())
            return wrong(QStringLiteral("The CSV file name is empty."));
        return request;
    }

    request.mode = CommandLineRequest::Mode::ExportPictures;
    request.outDir = parser.value(o.pictures);
    if (request.outDir.isEmpty())
        return wrong(QStringLiteral("The picture folder is empty."));
    if (parser.isSet(o.format)) {
        const auto chosen = ChartExport::formatFromName(parser.value(o.format));
        if (!chosen)
            return wrong(QStringLiteral("Unknown picture format '%1': bmp, png, svg or pdf.").arg(parser.value(o.format)));
        request.format = *chosen;
    }
    if (parser.isSet(o.size)) {
        const auto chosen = parseSize(parser.value(o.size));
        if (!chosen)
            return wrong(QStringLiteral("Wrong size '%1': width x height in pixels, e.g. 1600x1000.")
                             .arg(parser.value(o.size)));
        request.size = *chosen;
    }
    if (parser.isSet(o.language)) {
        const QString code = parser.value(o.language).toLower();
        if (code != QLatin1String("eng") && code != QLatin1String("rus"))
            return wrong(QStringLiteral("Unknown language '%1': eng or rus.").arg(parser.value(o.language)));
        request.russian = code == QLatin1String("rus");
    }
    return request;
}

void choosePlatform(const CommandLineRequest &request)
{
    const bool export_ = request.mode == CommandLineRequest::Mode::ExportPictures
                         || request.mode == CommandLineRequest::Mode::ExportCurves;
    if (!export_ || qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return;
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace CommandLine

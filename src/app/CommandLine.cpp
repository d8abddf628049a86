/*
 * Turns the argument list into one Request and answers the requests that need neither a window nor
 * a document. parse() asks the parser which options are set, then takes the first match of help,
 * version, help page, export and stray settings; with no match the request keeps its default, the
 * window. Two constant tables drive the exports: one says how each picture option is read, the
 * other how each export is asked for, which settings belong to it and how they are read. Any error
 * ends in a Request whose command is Wrong, which answer() prints to standard error with its own
 * exit status.
 */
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
    // The parser keeps copies of the options; the members beside it remain as keys for isSet() and
    // value(), which look options up by name.
    QCommandLineParser parser;
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show the options.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("Show the version.")};
    QCommandLineOption helpPage{QStringLiteral("help-page"),
                                QStringLiteral("Print the help page F1 opens in <language> (eng or rus)."),
                                QStringLiteral("language")};
    QCommandLineOption pictures{QStringLiteral("export-pictures"),
                                QStringLiteral("Rebuild FILE without a window and write its charts into <dir> "
                                               "(B, B-pp, B-ppp, B-dp, B-ly, B-d2, B-sp with the format's extension; "
                                               "the delay portrait, the invariants and the spectrum are not saved in "
                                               "projects, so B-dp, B-ly, B-d2 and B-sp stay empty)."),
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
                                           "chart sizes of the window as it opens on a 1920x1080 screen, with or "
                                           "without a display: graph 784x607, portraits 774x565, delay portrait "
                                           "534x565, invariants 785x275 (38 pixels taller with the tool bar hidden in the options; "
                                           "the invariants' plots keep their size)."),
                            QStringLiteral("WxH")};
    RqaExport::Options rqa;
    QCommandLineOption invariants = CommandLineInvariants::exportOption();
    // --export-spectrum first; --column is the recurrence export's, which both read.
    QList<QCommandLineOption> spectrum = SpectrumCommand::options();
    QCommandLineOption language{QStringLiteral("language"),
                                QStringLiteral("Language of the window's texts: eng (default) or rus."),
                                QStringLiteral("language")};

    Options()
    {
        parser.setApplicationDescription(QStringLiteral("Looks at measured time series by their shape."));
        parser.addPositionalArgument(QStringLiteral("file"),
                                     QStringLiteral("A project, data base, workbook or text table to open in the "
                                                    "window, or to export; its extension says which, in any "
                                                    "case, and another file is opened as a project."),
                                     QStringLiteral("[FILE]"));
        // The flag has to be set before addOptions(), because the parser stores a copy and would
        // not see a later change.
        helpPage.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOptions({help, version, helpPage, pictures, curves, format, size, language});
        parser.addOptions(rqa.all());
        parser.addOption(invariants);
        CommandLineInvariants::addOptions(parser);
        parser.addOptions(spectrum);
    }
};

void print(std::FILE *stream, const QString &text) { std::fputs(text.toLocal8Bit().constData(), stream); }

// Accepts one to five digits on each side, so toInt() cannot overflow, and then limits each side
// to 1..16384. "1600x1000" gives QSize(1600, 1000); "0x600" and "20000x600" match the pattern but
// are refused by the range check.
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

// The comparison is exact, so "RUS" or "en" gives no value, which the caller reports as a wrong
// language.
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
    // A pointer to member rather than an option, so that the table can be a compile-time constant
    // and serve whichever Options object is being read.
    QCommandLineOption Options::*option;
    bool (*read)(const QString &value, Request &request);
    const char *wrongValue;
};

// Without a value the target is left alone, so the request keeps its default, and the result false
// tells readValue() to report the text.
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

// Overwrites whatever command was set before, so a check may fail at any stage of the reading. The
// other fields stay as they are; only the command and the error count afterwards.
void wrong(Request &request, const QString &message)
{
    request.command = Command::Wrong;
    request.error = message;
}

// Reads the option's value into the request when it is given; a wrong value makes the request wrong.
void readValue(const Options &options, const ValueOption &value, Request &request)
{
    // An option that is not given returns early and counts as no error, which leaves the request's
    // default in force.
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

// The exports, each asked for by an option that names its output. A new export is an entry here
// (with its own settings, if it has any) and its work in CommandLineExport.
struct ExportOption
{
    // The reference points into the Options passed in, so it must not outlive that object.
    const QCommandLineOption &(*option)(const Options &options);
    Command command;
    bool takesPictureOptions;
    const char *emptyOutput; // what is said when the output's name is empty
    // Its own settings: whether any is given, what is said when one is given without the export,
    // and their reading into the request (the text of what is wrong, or empty).
    bool (*anySetting)(const Options &options) = nullptr;
    // Needed wherever anySetting is set: settingAlone() signals an error by a text that is not
    // empty, so a missing text here would let the stray setting pass unnoticed.
    const char *settingsAlone = nullptr;
    QString (*readSettings)(const Options &options, Request &request) = nullptr;
};

// The recurrence options the invariants do not share (they share --column, --tau, --dimension,
// --theiler and --norm).
bool recurrenceOwnSetting(const Options &o)
{
    // A recurrence option added later that the invariants do not read has to be listed here too,
    // or it would be accepted and ignored beside --export-invariants.
    const RqaExport::Options &rqa = o.rqa;
    for (const QCommandLineOption *own : {&rqa.smoothing, &rqa.epsilon, &rqa.rate, &rqa.lmin, &rqa.vmin, &rqa.noBorderLines,
                                          &rqa.sweep, &rqa.sweepLargest, &rqa.window, &rqa.step, &rqa.surrogates,
                                          &rqa.statistic, &rqa.seed, &rqa.iterations, &rqa.alpha})
        if (o.parser.isSet(*own))
            return true;
    return false;
}

// A recurrence setting other than --column, which the spectrum export reads too.
bool recurrenceSettingBesidesColumn(const Options &options)
{
    // The list is walked from its second entry, so the first one is never tested here. Options are
    // matched by their names, since all() returns them as a list apart from the named members.
    const QList<QCommandLineOption> all = options.rqa.all();
    for (qsizetype i = 1; i < all.size(); ++i)
        if (all[i].names() != options.rqa.column.names() && options.parser.isSet(all[i]))
            return true;
    return false;
}

// The recurrence settings that belong to no export but --export-rqa, given the export asked for.
bool recurrenceSettingElsewhere(const Options &o)
{
    // What counts as stray depends on the export asked for. With --export-invariants, --tau passes
    // this check while --lmin is refused; with --export-spectrum only --column passes; with any
    // other export, or none, every recurrence setting is stray. For --export-rqa itself
    // settingAlone() skips the entry, so this is not called.
    if (o.parser.isSet(o.invariants))
        return recurrenceOwnSetting(o);
    if (o.parser.isSet(o.spectrum.constFirst()))
        return recurrenceSettingBesidesColumn(o);
    return o.rqa.anySetting(o.parser);
}

constexpr ExportOption kExports[] = {
    {[](const Options &o) -> const QCommandLineOption & { return o.pictures; }, Command::ExportPictures, true,
     "The picture folder is empty."},
    {[](const Options &o) -> const QCommandLineOption & { return o.curves; }, Command::ExportCurves, false,
     "The name of the CSV file is empty."},
    {[](const Options &o) -> const QCommandLineOption & { return o.rqa.exportRqa; }, Command::ExportRqa, false,
     "The name of the CSV file is empty.", recurrenceSettingElsewhere, "The recurrence options go with --export-rqa.",
     [](const Options &o, Request &request) { return RqaExport::read(o.parser, o.rqa, request.rqa); }},
    {[](const Options &o) -> const QCommandLineOption & { return o.invariants; }, Command::ExportInvariants, false,
     "The name of the CSV file is empty.", [](const Options &o) { return CommandLineInvariants::anyOption(o.parser); },
     "The invariants' options go with --export-invariants.",
     [](const Options &o, Request &request) {
         // Copies the output name, so readExport() must have stored request.output before it calls
         // readSettings.
         request.invariants.outCsv = request.output;
         return CommandLineInvariants::read(o.parser, request.invariants);
     }},
    {[](const Options &o) -> const QCommandLineOption & { return o.spectrum.constFirst(); }, Command::ExportSpectrum,
     false, "The name of the CSV file is empty.",
     [](const Options &o) { return SpectrumCommand::anyOwnOption(o.parser); },
     "--time-column, --method, --segment and --detrend go with --export-spectrum.",
     [](const Options &o, Request &request) { return SpectrumCommand::read(o.parser, request.spectrum); }},
};

bool given(const Options &options, const ExportOption &exportOption)
{
    return options.parser.isSet(exportOption.option(options));
}

bool anyExport(const Options &options)
{
    return std::any_of(std::begin(kExports), std::end(kExports),
                       [&options](const ExportOption &e) { return given(options, e); });
}

// The settings of an export given without it: what is said, or empty.
QString settingAlone(const Options &options, const ExportOption *chosen)
{
    // The chosen export is recognised by its address in the table, so callers must pass a pointer
    // to an entry of kExports itself, not to a copy. With nullptr no entry is skipped. The first
    // stray setting in table order decides the message.
    for (const ExportOption &e : kExports) {
        if (&e != chosen && e.anySetting && e.anySetting(options))
            return QString::fromLatin1(e.settingsAlone);
    }
    return {};
}

// The export options, once the command is known to be an export.
void readExport(const Options &options, const QStringList &files, Request &request)
{
    const QCommandLineParser &parser = options.parser;
    QList<const ExportOption *> chosen;
    for (const ExportOption &e : kExports) {
        if (given(options, e))
            chosen.append(&e);
    }
    // Chosen exports stand in table order, not in the order typed: --export-curves followed by
    // --export-pictures is reported as "--export-pictures and --export-curves". With three or
    // more, only the first two are named.
    if (chosen.size() > 1) {
        const auto name = [&options](const ExportOption *e) {
            return QStringLiteral("--") + e->option(options).names().constFirst();
        };
        return wrong(request,
                     QStringLiteral("%1 and %2 are given one at a time.").arg(name(chosen[0]), name(chosen[1])));
    }
    if (files.isEmpty())
        return wrong(request, QStringLiteral("The file to export is missing."));
    if (files.size() > 1)
        return wrong(request, QStringLiteral("One file to export, not %1.").arg(files.size()));

    // The list cannot be empty here, because parse() calls this function only after anyExport()
    // has found an entry that is given.
    const ExportOption &asked = *chosen.constFirst();
    if (!asked.takesPictureOptions && anyPictureOption(options))
        return wrong(request, QString::fromLatin1(kPictureOptionsAlone));
    // Checked before the export's own settings are read, so an option meant for another export is
    // refused instead of being silently ignored.
    if (const QString alone = settingAlone(options, &asked); !alone.isEmpty())
        return wrong(request, alone);
    // Command and output are stored before the remaining checks because readSettings may use the
    // output; a later failure replaces the command with Wrong.
    request.command = asked.command;
    request.output = parser.value(asked.option(options));
    if (request.output.isEmpty())
        return wrong(request, QString::fromLatin1(asked.emptyOutput));
    if (asked.readSettings) {
        if (const QString error = asked.readSettings(options, request); !error.isEmpty())
            return wrong(request, error);
    }
    if (!asked.takesPictureOptions)
        return;
    for (const ValueOption &value : kPictureOptions) {
        readValue(options, value, request);
        // Stops at the first wrong value; going on could replace its message with that of a later
        // option.
        if (request.command == Command::Wrong)
            return;
    }
}

} // namespace

Request parse(const QStringList &arguments)
{
    Options options;
    Request request;
    // parse() returns false on a bad line, where process() would print and end the program itself.
    // The request goes back at once, so its file stays empty even if one was named.
    if (!options.parser.parse(arguments)) {
        wrong(request, options.parser.errorText());
        request.unknownOption = !options.parser.unknownOptionNames().isEmpty();
        return request;
    }
    const QCommandLineParser &parser = options.parser;
    const QStringList files = parser.positionalArguments();
    // Only the first plain argument is kept. The window ignores further ones, while readExport()
    // gets the whole list and refuses more than one.
    if (!files.isEmpty())
        request.file = files.constFirst();
    // The order of the branches is the precedence: --help wins over --version, and both win over
    // an export, whose settings are then not checked at all.
    if (parser.isSet(options.help)) {
        request.command = Command::Help;
    } else if (parser.isSet(options.version)) {
        request.command = Command::Version;
    } else if (parser.isSet(options.helpPage)) {
        request.command = Command::HelpPage;
        // A wrong language turns the HelpPage command just set into Wrong, so the command must be
        // assigned before this call.
        readValue(options, kHelpPage, request);
    } else if (anyExport(options)) {
        readExport(options, files, request);
    } else if (anyPictureOption(options)) {
        // Reached only without an export. It also refuses --language for a plain window start, as
        // that option is read only for picture exports.
        wrong(request, QString::fromLatin1(kPictureOptionsAlone));
    } else if (const QString alone = settingAlone(options, nullptr); !alone.isEmpty()) {
        wrong(request, alone);
    }
    return request;
}

int answer(const Request &request)
{
    // There is no default branch, so a compiler that warns about unhandled enumerators points here
    // when a command is added. The window and the exports fall through to Success without any
    // output, as their work is done elsewhere.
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
    case Command::ExportRqa:
    case Command::ExportInvariants:
    case Command::ExportSpectrum:
        break;
    }
    return Success;
}

// Looks the command up in kExports, so a new entry there counts as an export without a change
// here.
bool Request::isExport() const
{
    return std::any_of(std::begin(kExports), std::end(kExports),
                       [this](const ExportOption &e) { return e.command == command; });
}

bool noDisplay()
{
    // A display variable that is set but empty counts as no display, whereas QT_QPA_PLATFORM
    // counts as the user's choice as soon as it is set, even to an empty value.
    return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
           && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
}

void choosePlatform(const Request &request)
{
    if (request.isExport() && noDisplay())
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The literals are joined at compile time, so VESPRAL_VERSION must be a macro that expands to a
// string literal.
QString versionText() { return QStringLiteral("VESPRAL system " VESPRAL_VERSION); }

} // namespace CommandLine

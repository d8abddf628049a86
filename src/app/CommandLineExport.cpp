/*
 * Carries out an export request from start to exit status. run() hands the recurrence and spectrum
 * exports to their own modules; for the others it routes messages to standard error, finds the
 * work in a table and calls it. Each of these works builds a fresh Document, opens the file into
 * it and writes the result. Failures arrive as exceptions or as reported messages, and both end in
 * one flag that decides the status, so a partial result can be written and the run still fail.
 */
#include "app/CommandLineExport.h"
#include "app/EmptyCellsOption.h"

#include "app/ChartExport.h"
#include "app/CommandLine.h"
#include "app/CommandLineInvariants.h"
#include "app/ChartRenderer.h"
#include "app/SpectrumCommand.h"
#include "app/RqaExport.h"
#include "app/VespralChart.h"
#include "core/CurveExport.h"
#include "core/Document.h"
#include "core/base/AppError.h"

#include <QGuiApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <iterator>

namespace CommandLineExport {
namespace {

// Every message is written as the window would show it; an error makes the export fail.
class StandardErrorMessages
{
public:
    // The sink captures this object's address, so the object must live as long as messages may
    // arrive; the destructor takes the sink away again.
    StandardErrorMessages()
    {
        Messages::setSink([this](Messages::Kind kind, const QString &text) {
            std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
            if (kind == Messages::Kind::Error)
                failed_ = true;
        });
    }
    ~StandardErrorMessages() { Messages::resetSink(); }
    // A copy would reset the sink when it is destroyed, while the original still relies on it, and
    // the sink would go on marking only the original as failed.
    StandardErrorMessages(const StandardErrorMessages &) = delete;
    StandardErrorMessages &operator=(const StandardErrorMessages &) = delete;

    // Goes through Messages instead of printing directly, so the sink both writes the text and
    // sets failed_.
    void fail(const QString &text) { Messages::show(Messages::Kind::Error, text); }
    bool failed() const { return failed_; }

private:
    bool failed_ = false;
};

// Opens the file through the open rule, as the window opens a start file. A file that cannot be
// read throws: nothing is written. A replay that fails part-way keeps what it constructed
// before, which is written, and the export fails.
void openFile(Document &document, const QString &file, StandardErrorMessages &messages)
{
    const QString failure = openDocument(document, file);
    if (!failure.isEmpty())
        messages.fail(failure);
}

void exportCurves(const CommandLine::Request &request, StandardErrorMessages &messages)
{
    Document document;
    // Set before the file is opened, so that the stored choice already applies while the document
    // is rebuilt.
    document.setEmptyCells(EmptyCellsOption::stored());
    openFile(document, request.file, messages);
    const QString out = QFileInfo(request.output).absoluteFilePath();
    QDir().mkpath(QFileInfo(out).absolutePath());
    CurveExport::writeCsv(document, out);
}

void exportPictures(const CommandLine::Request &request, StandardErrorMessages &messages)
{
    Document document;
    document.setEmptyCells(EmptyCellsOption::stored());
    openFile(document, request.file, messages);

    const QString dir = QFileInfo(request.output).absoluteFilePath();
    if (!QDir().mkpath(dir)) {
        messages.fail(QStringLiteral("Cannot create folder \"%1\".").arg(QDir::toNativeSeparators(dir)));
        return;
    }
    ChartRenderer::Look look = ChartRenderer::storedLook();
    // The stored look supplies everything except the language, which comes from the command line.
    look.russian = request.russian;
    const ChartRenderer renderer(document, look);
    const QStringList names = ChartExport::fileNames(QDir(dir).filePath(QString::fromLatin1(PictureStem)),
                                                     ChartExport::chartStems(), request.format);
    const QList<VespralChart *> charts = renderer.charts();
    // Charts and names are paired by index, so chartStems() must give a stem for every chart, in
    // the order of renderer.charts().
    for (qsizetype i = 0; i < charts.size(); ++i) {
        // A file that cannot be written is reported; the others are still written.
        try {
            ChartExport::write(*charts[i], request.format, request.size, names[i]);
        } catch (const AppError &error) {
            messages.fail(error.message());
        }
    }
}

void exportInvariants(const CommandLine::Request &request, StandardErrorMessages &messages)
{
    Document document;
    document.setEmptyCells(EmptyCellsOption::stored());
    openFile(document, request.file, messages);
    CommandLineInvariants::write(document, request.invariants);
}

// The work of each export command.
struct Export
{
    CommandLine::Command command;
    void (*run)(const CommandLine::Request &request, StandardErrorMessages &messages);
};
constexpr Export kExports[] = {
    {CommandLine::Command::ExportPictures, exportPictures},
    {CommandLine::Command::ExportCurves, exportCurves},
    {CommandLine::Command::ExportInvariants, exportInvariants},
};

} // namespace

QString openDocument(Document &document, const QString &file)
{
    return document.open(QFileInfo(file).absoluteFilePath(), OpenRule::Route::CommandLine).failure;
}

int run(const CommandLine::Request &request)
{
    // These two return before the message sink below is installed, so their reporting and exit
    // status are their own.
    if (request.command == CommandLine::Command::ExportRqa)
        return RqaExport::run(request);
    if (request.command == CommandLine::Command::ExportSpectrum)
        return SpectrumCommand::run(request.spectrum, request.file);
    StandardErrorMessages messages;
    try {
        // A command that is not in the table does no work and yields Success, so a new export
        // needs an entry here as well as one in CommandLine.
        const auto work = std::find_if(std::begin(kExports), std::end(kExports),
                                       [&request](const Export &e) { return e.command == request.command; });
        if (work != std::end(kExports))
            work->run(request, messages);
    } catch (const AppError &error) {
        messages.fail(error.message());
    } catch (const std::bad_alloc &) {
        messages.fail(QStringLiteral("Out of memory"));
    }
    return messages.failed() ? CommandLine::Failure : CommandLine::Success;
}

namespace {
QtMessageHandler previousHandler = nullptr;

void dropSizeHintWarning(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.contains(QLatin1String("does not support propagateSizeHints()")))
        return;
    if (previousHandler)
        previousHandler(type, context, message);
}
} // namespace

void quietOffscreenWarnings()
{
    // The platform name is known only once the application object exists, so call this after
    // creating it. Call it once: a second call would store the filter as its own predecessor, and
    // the next message passed on would recurse without end.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        return;
    previousHandler = qInstallMessageHandler(dropSizeHintWarning);
}

} // namespace CommandLineExport

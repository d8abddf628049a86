#include "app/CommandLineExport.h"

#include "app/ChartExport.h"
#include "app/CommandLine.h"
#include "app/Localisation.h"
#include "app/Main.h"
#include "app/SpectrumCommand.h"
#include "app/RqaExport.h"
#include "core/CurveExport.h"
#include "core/Document.h"
#include "core/OpenRule.h"
#include "core/base/AppError.h"
#include "core/base/RegularFile.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace CommandLineExport {
namespace {

// Every message is written as the window would show it; an error makes the export fail.
class StandardErrorMessages
{
public:
    StandardErrorMessages()
    {
        Messages::setSink([this](Messages::Kind kind, const QString &text) {
            std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
            if (kind == Messages::Kind::Error)
                failed_ = true;
        });
    }
    ~StandardErrorMessages() { Messages::resetSink(); }
    StandardErrorMessages(const StandardErrorMessages &) = delete;
    StandardErrorMessages &operator=(const StandardErrorMessages &) = delete;

    void fail(const QString &text) { Messages::show(Messages::Kind::Error, text); }
    bool failed() const { return failed_; }

private:
    bool failed_ = false;
};

// Opens the file as the window opens a start file, through the open rule. A file that cannot be
// read throws: nothing is written. A replay that fails part-way keeps what it constructed
// before, which is written, and the export fails.
void openFile(Document &document, const QString &file, StandardErrorMessages &messages)
{
    const QString path = QFileInfo(file).absoluteFilePath();
    // A FIFO or device is refused, not waited on.
    RegularFile::require(path);
    const OpenRule::Decision decision = OpenRule::decide({path, OpenRule::Route::CommandLine});
    if (decision.replays()) {
        const ReplayReport report = document.openProject(path);
        if (!report.failure.isEmpty())
            messages.fail(report.failure);
        return;
    }
    OpenedTable table = Document::readTable(path, decision.reader);
    const QString notes = table.notes;
    document.adopt(std::move(table));
    // Lines of a text table that did not split like the others were left out: say which.
    if (!notes.isEmpty())
        Messages::show(Messages::Kind::Warning, notes);
}

void exportCurves(const CommandLine::Request &request, StandardErrorMessages &messages)
{
    Document document;
    openFile(document, request.file, messages);
    const QString out = QFileInfo(request.outCsv).absoluteFilePath();
    QDir().mkpath(QFileInfo(out).absolutePath());
    CurveExport::writeCsv(document, out);
}

void exportPictures(const CommandLine::Request &request, StandardErrorMessages &messages)
{
    TForm1 window;
    // Laid out as on the screen, so that the charts have the window's sizes, but never shown.
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.show();
    if (request.russian)
        Localisation::applyLanguage(Localisation::Language::Russian);
    const QString path = QFileInfo(request.file).absoluteFilePath();
    try {
        window.openStartFile(path);
    } catch (const AppError &error) {
        messages.fail(error.message());
        if (!window.State.DbLoaded)
            return;
    }

    const QString dir = QFileInfo(request.outDir).absoluteFilePath();
    if (!QDir().mkpath(dir)) {
        messages.fail(QStringLiteral("Cannot create folder \"%1\".").arg(QDir::toNativeSeparators(dir)));
        return;
    }
    const QStringList names = ChartExport::fileNames(QDir(dir).filePath(QString::fromLatin1(PictureStem)),
                                                     window.chartStems(), request.format);
    const QList<VespralChart *> charts = window.exportedCharts();
    for (qsizetype i = 0; i < charts.size(); ++i) {
        // A file that cannot be written is reported; the others are still written.
        try {
            ChartExport::write(*charts[i], request.format, request.size, names[i]);
        } catch (const AppError &error) {
            messages.fail(error.message());
        }
    }
}

} // namespace

int run(const CommandLine::Request &request)
{
    if (request.command == CommandLine::Command::ExportRqa)
        return RqaExport::run(request);
    if (request.command == CommandLine::Command::ExportSpectrum)
        return SpectrumCommand::run(request.spectrum, request.file);
    StandardErrorMessages messages;
    try {
        if (request.command == CommandLine::Command::ExportCurves)
            exportCurves(request, messages);
        else
            exportPictures(request, messages);
    } catch (const AppError &error) {
        messages.fail(error.message());
    } catch (const std::bad_alloc &) {
        messages.fail(QStringLiteral("Out of memory"));
    }
    return messages.failed() ? CommandLine::Failure : CommandLine::Success;
}

} // namespace CommandLineExport

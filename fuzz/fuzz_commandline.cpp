// The command line's open and export: the input is named by what it looks like, opened by the
// open rule as --export-curves opens it, replayed, and its curves written. Any outcome but a
// crash is fine; the status is 0 or 1, and with 0 the curves file exists.
#include "FuzzSupport.h"
#include "FuzzWindow.h"

#include "app/CommandLine.h"
#include "app/CommandLineExport.h"

#include <QApplication>
#include <QFileInfo>

namespace {

// The name the input goes under: the open rule reads by it.
const char *nameFor(const QByteArray &bytes)
{
    if (bytes.startsWith("PK\x03\x04"))
        return bytes.contains("opendocument") ? "input.ods" : "input.xlsx";
    if (bytes.startsWith("\xD0\xCF\x11\xE0"))
        return "input.xls";
    if (bytes.startsWith("<?xml") || bytes.startsWith("\xEF\xBB\xBF<?xml"))
        return "input.fods";
    // A project begins with its column count; anything else is tried as a text table.
    const QByteArray first = bytes.left(bytes.indexOf('\n')).trimmed();
    bool integer = false;
    first.toLongLong(&integer);
    return integer ? "input.vpr" : "input.csv";
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::startWindowApplication("fuzz_commandline");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static QTemporaryDir dir;
    const QByteArray bytes = Fuzz::bytesOf(data, size);
    const QString path = dir.filePath(QString::fromLatin1(nameFor(bytes)));
    {
        QFile file(path);
        Fuzz::require(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size(),
                      "the input file can be written");
    }
    CommandLine::Request request;
    request.command = CommandLine::Command::ExportCurves;
    request.file = path;
    request.output = dir.filePath(QStringLiteral("curves.csv"));
    QFile::remove(request.output);
    // Messages go to standard error; the fuzzer's own output stays readable without them.
    std::fflush(stderr);
    const int status = CommandLineExport::run(request);
    Fuzz::require(status == CommandLine::Success || status == CommandLine::Failure, "the status is 0 or 1");
    Fuzz::require(status != CommandLine::Success || QFileInfo::exists(request.output), "a success writes the curves");
    QFile::remove(path);
    Fuzz::settle();
    return 0;
}

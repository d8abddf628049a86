#include "core/OpenRule.h"

#include "core/data/signals/SignalFiles.h"

#include <QFile>
#include <QFileInfo>
#include <array>

bool readsRecording(TableReader reader)
{
    return reader == TableReader::Edf || reader == TableReader::Matlab || reader == TableReader::Hdf5
           || reader == TableReader::Sound;
}

namespace OpenRule {
namespace {

template<SignalFormat format>
bool recordingOf(const QByteArray &head)
{
    return signalFormatOfContent(head) == format;
}

// OpenDocument spreadsheets go through the workbook import, which tells them by their content.
// Recordings are also told by their first bytes when their name says nothing.
constexpr std::array<FileType, 9> kTypes = {{
    {FileKind::Workbook, "Excel files", "xls xlsx", TableReader::Workbook},
    {FileKind::DataBase, "VESPRAL system data base", "vdb", TableReader::DataBase},
    {FileKind::TextTable, "Text tables", "csv tsv txt dat", TableReader::TextTable},
    {FileKind::Workbook, "OpenDocument spreadsheets", "ods fods", TableReader::Workbook},
    {FileKind::Recording, "EDF and BDF recordings", "edf bdf", TableReader::Edf, recordingOf<SignalFormat::Edf>},
    {FileKind::Recording, "MATLAB files", "mat", TableReader::Matlab, recordingOf<SignalFormat::Matlab>},
    {FileKind::Recording, "HDF5 files", "h5 hdf5 he5", TableReader::Hdf5, recordingOf<SignalFormat::Hdf5>},
    {FileKind::Recording, "Sound files", "wav flac ogg oga aif aiff au snd w64 caf", TableReader::Sound,
     recordingOf<SignalFormat::Sound>},
    {FileKind::Project, nullptr, "vpr", TableReader::Project},
}};

QStringList extensionsOf(const FileType &type)
{
    return QString::fromLatin1(type.extensions).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

const FileType *typeByName(const QString &path, std::span<const FileType> types)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix.isEmpty())
        return nullptr;
    for (const FileType &type : types) {
        if (extensionsOf(type).contains(suffix))
            return &type;
    }
    return nullptr;
}

// The first bytes of a regular file; nothing for a missing file, a FIFO or a device.
QByteArray headOf(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(1024);
}

const FileType *typeByContent(const Request &request, std::span<const FileType> types)
{
    const std::function<QByteArray()> head = request.head ? request.head : [&request] { return headOf(request.path); };
    QByteArray first;
    bool read = false;
    for (const FileType &type : types) {
        if (!type.looksLikeIt)
            continue;
        if (!read) {
            first = head();
            read = true;
        }
        if (type.looksLikeIt(first))
            return &type;
    }
    return nullptr;
}

const FileType *offeredType(int filterIndex, std::span<const FileType> types)
{
    int index = 0;
    for (const FileType &type : types) {
        if (!type.filterName)
            continue;
        if (index++ == filterIndex)
            return &type;
    }
    return nullptr;
}

// What a route reads a project, a data base or a name it does not know as; the other types keep
// their own reader everywhere.
TableReader projectLikeReader(Route route, FileKind kind)
{
    switch (route) {
    case Route::StartFile:
    case Route::CommandLine:
        // A start file that is no workbook or table is a project: a data base is one without
        // constructions, and another name fails there saying what is wrong.
        return TableReader::Project;
    case Route::Drop:
    case Route::Recent: return kind == FileKind::Project ? TableReader::Project : TableReader::DataBase;
    case Route::OpenDialog:
        // Open data base yields a project's data base, never its constructions.
        return TableReader::DataBase;
    case Route::ProjectDialog: return TableReader::Project;
    }
    return TableReader::DataBase;
}

bool projectLike(TableReader reader) { return reader == TableReader::Project || reader == TableReader::DataBase; }

} // namespace

std::span<const FileType> fileTypes() { return kTypes; }

FileKind kindOf(const QString &path, std::span<const FileType> types)
{
    const FileType *type = typeByName(path, types);
    return type ? type->kind : FileKind::Unknown;
}

Decision decide(const Request &request, std::span<const FileType> types)
{
    Decision decision;
    if (request.route == Route::ProjectDialog || (request.route == Route::Recent && request.openedAsProject)) {
        // Whatever its name: the project dialog's "All files" reads any file as a project, and a
        // recent file opens again as it was opened.
        decision.kind = kindOf(request.path, types);
        decision.reader = TableReader::Project;
        return decision;
    }
    if (request.route == Route::OpenDialog) {
        // A filter decides the reader, never the name; "All files" leaves it to the name.
        if (const FileType *chosen = offeredType(request.filterIndex, types)) {
            decision.kind = chosen->kind;
            decision.reader = chosen->reader;
            return decision;
        }
    }
    const FileType *type = typeByName(request.path, types);
    if (!type) {
        type = typeByContent(request, types);
        decision.byContent = type != nullptr;
    }
    decision.kind = type ? type->kind : FileKind::Unknown;
    const TableReader own = type ? type->reader : TableReader::DataBase;
    decision.reader = projectLike(own) ? projectLikeReader(request.route, decision.kind) : own;
    return decision;
}

QStringList openDialogFilters(std::span<const FileType> types)
{
    // Qt shows a filter's text whole and takes its patterns from its last brackets: a pattern
    // written once is shown once.
    QStringList filters;
    for (const FileType &type : types) {
        if (!type.filterName)
            continue;
        QStringList patterns;
        for (const QString &extension : extensionsOf(type))
            patterns.append(QStringLiteral("*.") + extension);
        filters.append(QString::fromLatin1(type.filterName) + QStringLiteral(" (") + patterns.join(QLatin1Char(' '))
                       + QLatin1Char(')'));
    }
    filters.append(QStringLiteral("All files (*)"));
    QStringList supported;
    for (const FileType &type : types) {
        if (!type.filterName)
            continue;
        for (const QString &extension : extensionsOf(type)) {
            const QString pattern = QStringLiteral("*.") + extension;
            if (!supported.contains(pattern))
                supported.append(pattern);
        }
    }
    filters.append(QStringLiteral("All supported files (") + supported.join(QLatin1Char(' ')) + QLatin1Char(')'));
    return filters;
}

namespace {

bool looksLikeWorkbook(const QByteArray &head)
{
    static const QByteArray zip("PK\x03\x04", 4);
    static const QByteArray compound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    return head.startsWith(zip) || head.startsWith(compound);
}

// Text: no NUL and no control character but tab, line and page breaks.
bool looksLikeText(const QByteArray &head)
{
    if (head.isEmpty())
        return false;
    for (const char c : head) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' && byte != '\f')
            return false;
    }
    return true;
}

bool wholeNumber(const QByteArray &line)
{
    bool ok = false;
    line.trimmed().toLongLong(&ok);
    return ok;
}

// A data base (or a project) begins with its column count, its row count and a reserved line,
// all whole numbers.
bool looksLikeDataBase(const QByteArray &head)
{
    if (!looksLikeText(head))
        return false;
    const QList<QByteArray> lines = head.split('\n');
    if (lines.size() < 4)
        return false;
    for (int i = 0; i < 3; ++i) {
        if (!wholeNumber(lines[i]))
            return false;
    }
    return lines[0].trimmed().toLongLong() >= 0 && lines[1].trimmed().toLongLong() >= 0;
}

const FileType *firstOfKind(FileKind kind, std::span<const FileType> types)
{
    for (const FileType &type : types) {
        if (type.kind == kind && type.filterName)
            return &type;
    }
    return nullptr;
}

} // namespace

const FileType *recognise(const Request &request, std::span<const FileType> types)
{
    const QByteArray head = request.head ? request.head() : headOf(request.path);
    if (head.isEmpty())
        return nullptr;
    for (const FileType &type : types) {
        if (type.looksLikeIt && type.looksLikeIt(head))
            return &type;
    }
    if (looksLikeWorkbook(head))
        return firstOfKind(FileKind::Workbook, types);
    if (looksLikeDataBase(head))
        return firstOfKind(FileKind::DataBase, types);
    if (looksLikeText(head))
        return firstOfKind(FileKind::TextTable, types);
    return nullptr;
}

} // namespace OpenRule

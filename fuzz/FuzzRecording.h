#pragma once
// Shared by the recording targets: the input goes into a file of the format's name and opens as a
// dropped file does: the open rule names the reader, the file is described as the chooser shows it,
// read with the chooser's preselection and adopted by a document. Failures the readers report are
// expected; a crash, a sanitizer report or a broken invariant is a find.

#include "FuzzSupport.h"

#include "core/Document.h"
#include "core/OpenRule.h"
#include "core/data/signals/SignalFiles.h"

#include <QCoreApplication>
#include <QStringList>

namespace Fuzz {

// Values one input may declare before it is refused unread. The readers allow half of the
// computer's memory, more than the run's memory limit: a few bytes declaring a billion samples
// would stop the run as out of memory although the program does what it should with them.
inline constexpr std::int64_t kRecordingValues = std::int64_t(1) << 22;

inline void startRecordingRun()
{
    static int argc = 1;
    static char name[] = "fuzz_recording";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    SignalLimits::setCeiling(kRecordingValues);
}

inline void checkContents(const SignalFileContents &contents, SignalFormat format)
{
    require(contents.format == format, "the contents are of the format read");
    int preselected = 0;
    for (const SignalChoice &choice : contents.choices) {
        require(!choice.readable || !choice.id.isEmpty(), "a readable choice has an id to be asked for by");
        require(choice.values >= 0, "no choice declares a negative count");
        require(choice.readable || !choice.why.isEmpty(), "an unreadable choice says why");
        preselected += choice.chosen ? 1 : 0;
    }
    require(!contents.oneChoiceOnly || preselected <= 1, "one preselection where one choice is taken");
}

inline void checkTable(const OpenedTable &table)
{
    require(table.cols >= 1 && table.rows >= 1, "a read table has a column and its names' row");
    require(table.cells.storedColumns() <= table.cols, "no column beyond the count");
    require(table.cells.rowCount() == table.rows, "the store counts the table's rows");
}

// What the chooser takes when the user presses Open at once.
inline QStringList preselected(const SignalFileContents &contents)
{
    QStringList ids;
    for (const SignalChoice &choice : contents.choices)
        if (choice.chosen && choice.readable)
            ids << choice.id;
    return ids;
}

inline void openRecording(InputFile &input, const std::uint8_t *data, std::size_t size, SignalFormat format)
{
    const QByteArray bytes = bytesOf(data, size);
    const QString &path = input.write(bytes);
    const OpenRule::Decision decision = OpenRule::decide({path, OpenRule::Route::Drop});
    require(readsRecording(decision.reader) && Document::recordingFormat(decision.reader) == format,
            "the name picks the format's reader");

    // A file whose name says nothing goes by its first bytes: the check must not fail on any.
    OpenRule::Request unnamed(path + QStringLiteral(".unnamed"), OpenRule::Route::Drop);
    unnamed.head = [&bytes] { return bytes.left(1024); };
    const OpenRule::Decision byContent = OpenRule::decide(unnamed);
    require(!readsRecording(byContent.reader) || signalFormatOfContent(bytes.left(1024)).has_value(),
            "a recording by content is one the content check names");

    try {
        const SignalFileContents contents = describeSignalFile(format, path);
        checkContents(contents, format);
        OpenedTable table = Document::readRecording(path, decision.reader, preselected(contents));
        checkTable(table);
        const std::int64_t rows = table.rows;
        Document document;
        if (Document::mayOpen(table)) {
            document.adopt(std::move(table));
            require(document.cells().rowCount() == rows, "the document holds what was read");
        }
    } catch (const AppError &) {
    }
    settle();
}

} // namespace Fuzz

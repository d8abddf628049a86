#pragma once
// How a file opens: its kind from its name, and the reader to run for the way it was asked for
// (a filter of the Open dialog, the Open project dialog, the start file, a drop, a recent file,
// the command line). Every route asks here, so they read a file alike.
//
// A new kind of file is one entry of fileTypes() (its extensions, its filter and its reader)
// and its reader in Document::readTable.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <span>
#include <utility>

// What a file is, by its name.
enum class FileKind { Unknown, Project, DataBase, Workbook, TextTable, Recording };

// The readers that bring a file's table into a document. Project reads the data base and keeps
// its lines for the replay of its constructions.
// The recordings' readers: EDF/BDF, MATLAB, HDF5 and sound files.
enum class TableReader { DataBase, Workbook, Project, TextTable, Edf, Matlab, Hdf5, Sound };

// Whether the reader is one of the recordings'.
bool readsRecording(TableReader reader);

namespace OpenRule {

enum class Route {
    OpenDialog,    // File → Open data base, by the chosen filter
    ProjectDialog, // File → Open project
    StartFile,     // the file named when the window starts
    Drop,          // a file dropped on the window
    Recent,        // File → Recent
    CommandLine,   // the exports of the command line
};

// Whether a file's first bytes are of a type, for a name whose extension says nothing.
using ContentCheck = bool (*)(const QByteArray &head);

// One type of file the program reads.
struct FileType
{
    FileKind kind;
    const char *filterName; // its filter in the Open dialog ("Excel files"); null: not offered there
    const char *extensions; // lower case, separated by blanks: "xls xlsx"
    TableReader reader;     // what reads it under its filter or by its name
    ContentCheck looksLikeIt = nullptr;
};

// The types in the order of the Open dialog's filters.
std::span<const FileType> fileTypes();

struct Request
{
    Request() = default;
    Request(QString file, Route how, int filter = -1) : path(std::move(file)), route(how), filterIndex(filter) {}

    QString path;
    Route route = Route::Drop;
    int filterIndex = -1;         // OpenDialog: the chosen filter's index in openDialogFilters()
    bool openedAsProject = false; // Recent: the file was last opened as a project
    // The file's first bytes, asked for only when a content check needs them; none: read from the
    // path when it names a regular file.
    std::function<QByteArray()> head;
};

struct Decision
{
    FileKind kind = FileKind::Unknown;
    TableReader reader = TableReader::DataBase;
    // The kind was told by the content, not by the name: the window may ask before reading.
    bool byContent = false;

    bool replays() const { return reader == TableReader::Project; }
};

// The kind by the extension, whatever its case; Unknown for another or none.
FileKind kindOf(const QString &path, std::span<const FileType> types = fileTypes());

Decision decide(const Request &request, std::span<const FileType> types = fileTypes());

// The Open dialog's filters: one per offered type, "Excel files (*.xls *.xlsx)", then
// "All files (*)", under which the name decides, then "All supported files" with every offered
// type's patterns, under which the name decides too.
QStringList openDialogFilters(std::span<const FileType> types = fileTypes());

// What the file's first bytes show it to be, whatever its name: a recording by its own check, a
// workbook (a zip archive or a compound file), a data base (its first three lines are whole
// numbers: the counts and a reserved line), else a text table when the bytes are text. Null for
// other bytes or a file that cannot be read.
const FileType *recognise(const Request &request, std::span<const FileType> types = fileTypes());

} // namespace OpenRule

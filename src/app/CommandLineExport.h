#pragma once
// The exports of the command line: the file is rebuilt without showing a window, then its charts
// or its curves are written. Messages go to standard error.

class Document;
class QString;

namespace CommandLine {
struct Request;
}

namespace CommandLineExport {

// Chart file stems, in chart order: B.ext, B-pp.ext, B-ppp.ext, B-dp.ext.
inline constexpr const char *PictureStem = "B";

// Opens the file as the window opens a start file, through the open rule. A file that cannot be
// read throws: nothing is written. A replay that fails part-way keeps what it constructed
// before and shows its failure as an error message.
void openFile(Document &document, const QString &file);

// Runs an export request; returns the exit status (0 written, 1 a failure was reported).
// Needs the application object.
int run(const CommandLine::Request &request);

} // namespace CommandLineExport

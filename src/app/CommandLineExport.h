#pragma once
// The exports of the command line: the file is rebuilt without a window, then its charts
// or its curves are written. Messages go to standard error.

namespace CommandLine {
struct Request;
}

class Document;
class QString;

namespace CommandLineExport {

// Opens the file into the document as the window opens a start file, through the open rule: every
// export of the command line reads its file this way. Throws AppError when the file cannot be
// read (the document is unchanged); returns the failure of a replay that stopped part-way (what was
// constructed before it stays), empty when there is none.
QString openDocument(Document &document, const QString &file);

// Chart file stems, in chart order: B.ext, B-pp.ext, B-ppp.ext, B-dp.ext, B-ly.ext, B-d2.ext, B-sp.ext.
inline constexpr const char *PictureStem = "B";

// Runs an export request; returns the exit status (0 written, 1 a failure was reported).
// Needs the application object.
int run(const CommandLine::Request &request);

// On the offscreen platform, drops the one warning it gives for every window the export lays
// out ("does not support propagateSizeHints()"): it says nothing about the pictures and buries
// the messages that do. Every other message goes on as before.
void quietOffscreenWarnings();

} // namespace CommandLineExport

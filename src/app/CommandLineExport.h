#pragma once
// The exports of the command line: the file is rebuilt without showing a window, then its charts
// or its curves are written. Messages go to standard error.

namespace CommandLine {
struct Request;
}

namespace CommandLineExport {

// Chart file stems, in chart order: B.ext, B-pp.ext, B-ppp.ext, B-dp.ext, B-sp.ext.
inline constexpr const char *PictureStem = "B";

// Runs an export request; returns the exit status (0 written, 1 a failure was reported).
// Needs the application object.
int run(const CommandLine::Request &request);

} // namespace CommandLineExport

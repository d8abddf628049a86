#pragma once
// Shared by the fuzz targets: failures the readers report are expected, anything else is a find.

#include "core/base/AppError.h"
#include "core/data/WorkbookReader.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <QThreadPool>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace Fuzz {

inline QByteArray bytesOf(const std::uint8_t *data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

// A check that must hold whatever the input: a failure ends the run as a crash would.
inline void require(bool holds, const char *what)
{
    if (!holds) {
        std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
        std::abort();
    }
}

// Ends a run as the window's event loop ends an opening: the table an opening replaced is freed
// on a worker thread, and objects deleted later go. Without this a run returns before its
// memory is given back, the fuzzer takes that for memory kept across runs and stops checking
// each input for leaks, and while the machine is busy the tables waiting to be freed pile up.
inline void settle()
{
    // Not waitForDone(): that ends the pool's threads, and a thread made anew for every run leaves
    // the system libraries' data of the last one to a leak check that may come before it is freed.
    while (QThreadPool::globalInstance()->activeThreadCount() > 0)
        QThread::usleep(20);
    if (QCoreApplication::instance())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The readers of workbooks take a path: every input goes into the same file of a folder
// that lives for the whole run.
class InputFile
{
public:
    explicit InputFile(const char *name) : path_(dir_.filePath(QString::fromLatin1(name))) {}

    const QString &write(const QByteArray &bytes)
    {
        QFile file(path_);
        require(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "the input file can be written");
        require(file.write(bytes) == bytes.size(), "the whole input is written");
        return path_;
    }

private:
    QTemporaryDir dir_;
    QString path_;
};

// What holds for every sheet a reader hands back.
inline void checkSheet(const WorkbookSheet &sheet)
{
    require(sheet.rows >= 1 && sheet.cols >= 1, "at least one cell");
    require(sheet.rows <= kExcelMaxRows && sheet.cols <= kExcelMaxCols, "within Excel's sheet");
    require(sheet.storedColumns() <= sheet.cols, "no column beyond the count");
    for (std::int64_t c = 0; c < sheet.storedColumns(); ++c) {
        std::int64_t last = -1;
        sheet.forEachCell(c, [&](std::int64_t row, QStringView text) {
            require(row > last && row < sheet.rows, "cells in ascending rows within the count");
            require(!text.isEmpty(), "no empty cell stored");
            last = row;
        });
    }
}

// One file through a reader of sheets: a failure must be reported, never a crash.
template <class Read>
void readSheet(InputFile &input, const QByteArray &bytes, Read read)
{
    try {
        checkSheet(read(input.write(bytes)));
    } catch (const AppError &) {
    }
}

// One workbook through the reader; the reader tells the kinds apart by their first bytes, so
// an input that lacks the given magic gets it in front to stay on that reader's path.
inline void readWorkbook(InputFile &input, const std::uint8_t *data, std::size_t size, QByteArrayView magic)
{
    QByteArray bytes = bytesOf(data, size);
    if (!bytes.startsWith(magic))
        bytes.prepend(magic);
    readSheet(input, bytes, [](const QString &path) { return readFirstWorksheet(path, QLocale::c()); });
}

} // namespace Fuzz

#pragma once
// Readings of a workbook to compare: the worksheet cut before every row and read on several
// threads must give what one reader gives reading it from start to end; and the cells a case
// names, against the texts it expects.

#include "core/base/AppError.h"
#include "core/data/WorkbookReader.h"
#include "core/data/XlsxReader.h"

#include <QFile>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <cstring>
#include <zip.h>

using CellChecks = QList<QPair<QString, QString>>; // cell reference, expected text

namespace WorkbookReadings {

inline WorkbookLimits inPieces(WorkbookLimits limits = {})
{
    limits.pieceBytes = 1;
    limits.readerThreads = 4;
    return limits;
}

inline WorkbookLimits whole(WorkbookLimits limits = {})
{
    limits.pieceBytes = std::size_t(1) << 30;
    limits.readerThreads = 1;
    return limits;
}

// The size and every cell, or the failure's message.
inline QString readingOf(const QString &path, const QLocale &locale, const WorkbookLimits &limits)
{
    try {
        const WorkbookSheet sheet = readFirstWorksheet(path, locale, limits);
        QString reading = QStringLiteral("%1 x %2\n").arg(sheet.rows).arg(sheet.cols);
        for (std::int64_t c = 0; c < sheet.storedColumns(); ++c)
            sheet.forEachCell(c, [&](std::int64_t row, const QString &text) {
                reading += QStringLiteral("%1,%2=%3\n").arg(c).arg(row).arg(text);
            });
        return reading;
    } catch (const AppError &error) {
        return error.message();
    }
}

// The checked cells that read otherwise, as "B3: \"read\", not \"expected\"" each, or an empty
// string; a reference that names no cell is listed too.
inline QString wrongCells(const WorkbookSheet &sheet, const CellChecks &checks)
{
    QStringList wrong;
    for (const auto &[ref, text] : checks) {
        std::int64_t col = 0, row = 0;
        if (!Xlsx::parseCellRef(ref, col, row))
            wrong << ref + QStringLiteral(": not a cell");
        else if (const QString read = sheet.cell(col - 1, row - 1); read != text)
            wrong << QStringLiteral("%1: \"%2\", not \"%3\"").arg(ref, read, text);
    }
    return wrong.join(QStringLiteral("; "));
}

// A ZIP package of the given parts, deflated.
inline void writeZip(const QString &path, const QList<QPair<QByteArray, QByteArray>> &parts)
{
    QFile::remove(path);
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    for (const auto &[name, data] : parts) {
        // libzip frees the copy once the archive is written; an empty part needs none.
        void *copy = data.isEmpty() ? nullptr : std::malloc(static_cast<std::size_t>(data.size()));
        if (copy)
            std::memcpy(copy, data.constData(), static_cast<std::size_t>(data.size()));
        zip_source_t *source = zip_source_buffer(archive, copy, static_cast<zip_uint64_t>(data.size()), copy != nullptr);
        const zip_int64_t index = zip_file_add(archive, name.constData(), source, ZIP_FL_OVERWRITE);
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 6);
    }
    zip_close(archive);
}

} // namespace WorkbookReadings

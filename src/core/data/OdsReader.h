#pragma once
// The first table of an OpenDocument spreadsheet: .ods (a ZIP package, its content.xml) or
// flat .fods (one XML file). Values become texts by the rules of the Excel import.

#include "core/data/WorkbookReader.h"

#include <QByteArrayView>

// Cells that repeated rows and columns may expand to; a file claiming more is refused.
inline constexpr std::int64_t kOdsMaxExpandedCells = 20'000'000;

// Whether the first bytes of a file are those of a flat OpenDocument file (XML).
bool looksLikeFlatOpenDocument(QByteArrayView head);
// Whether a ZIP package is an OpenDocument one, of any kind: by its mimetype part, or by a
// content.xml without Excel's parts.
bool isOpenDocumentPackage(const QString &path);

// Throw WorkbookFault.
WorkbookSheet readOdsFirstTable(const QString &path, const QLocale &locale, const WorkbookLimits &limits);
WorkbookSheet readFlatOdsFirstTable(const QString &path, const QLocale &locale, const WorkbookLimits &limits);

namespace Ods {
// "PT06H15M00S", "P1DT2H", "-PT0.5S": seconds; nothing when unreadable.
std::optional<double> durationSeconds(QStringView text);
} // namespace Ods

#pragma once
// What a file is opened as, by its extension (drag and drop, the command line, recent files).

#include <QString>

enum class FileKind { Unknown, Project, DataBase, Workbook, TextTable };

// .vpr, .vdb, .xls .xlsx .ods .fods, .csv .tsv .txt .dat; the case of the extension does not matter.
FileKind fileKindOf(const QString &path);

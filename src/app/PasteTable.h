#pragma once
// Edit -> Paste table: the cells a spreadsheet put on the clipboard as a new data base.

#include "core/data/TextTable.h"

// Throws AppError "The clipboard holds no table." when it holds no text; lines that could not
// be split are shown in a warning. On failure the store is unchanged.
TextTableImportResult pasteTable(CellStore &store);

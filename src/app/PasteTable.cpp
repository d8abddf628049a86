/*
 * Hands the clipboard text to importPastedTable and returns its result; text that is empty or only
 * white space ends in an AppError before the import starts.
 */
#include "app/PasteTable.h"

#include "core/base/AppError.h"

#include <QClipboard>
#include <QGuiApplication>

TextTableImportResult pasteTable(CellStore &store)
{
    const QString text = QGuiApplication::clipboard()->text();
    if (text.trimmed().isEmpty())
        throw AppError(QStringLiteral("The clipboard holds no table."));
    TextTableImportResult result = importPastedTable(store, text);
    if (result.problemCount > 0)
        Messages::show(Messages::Kind::Warning, result.problemMessage());
    return result;
}

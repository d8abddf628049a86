/*
 * Throws the refusal, with the byte budget shifted down to whole megabytes for the message.
 */
#include "core/data/StringPool.h"

#include "core/data/WorkbookFault.h"

void sharedStringsOverBudget(std::int64_t maxBytes)
{
    throw WorkbookFault{QStringLiteral("The workbook's shared strings take more than %1 MB; it is refused.").arg(maxBytes >> 20)};
}

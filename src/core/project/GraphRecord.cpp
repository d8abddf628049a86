/*
 * Turns a Graph construction into its history lines and adds or drops such groups at the list's
 * end.
 */
#include "core/project/GraphRecord.h"

#include "core/project/SmoothingCodes.h"

QStringList GraphRecord::lines() const
{
    return {QString::number(column), QString::number(SmoothingCodes::historyCode(smoothing)),
            derivative ? QStringLiteral("1") : QStringLiteral("0"), QString::number(degree)};
}

void GraphRecord::append(QStringList &history, const GraphRecord &record) { history.append(record.lines()); }

void GraphRecord::removeNewest(QStringList &history)
{
    const qsizetype keep = history.size() > lineCount ? history.size() - lineCount : 0;
    history.resize(keep);
}

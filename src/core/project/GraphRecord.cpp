/*
 * Records join and leave the end of the history as whole groups of lineCount lines, in the order
 * the replay decoder reads them by offset.
 */
#include "core/project/GraphRecord.h"

QStringList GraphRecord::lines() const
{
    return {QString::number(column), QString::number(int(smoothing)),
            derivative ? QStringLiteral("1") : QStringLiteral("0"), degree};
}

void GraphRecord::append(QStringList &history, const GraphRecord &record) { history.append(record.lines()); }

void GraphRecord::removeNewest(QStringList &history)
{
    const qsizetype keep = history.size() > lineCount ? history.size() - lineCount : 0;
    history.resize(keep);
}

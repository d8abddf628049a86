#pragma once
// Helpers shared by the core and the window suites: the messages the program would show, and the
// program's own data base files.

#include "core/base/AppError.h"

#include <QFile>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <algorithm>

// Records every message box the program would show, for the life of the object.
class MessageRecorder
{
public:
    MessageRecorder()
    {
        Messages::setSink([this](Messages::Kind kind, const QString &text) { shown.append({kind, text}); });
    }
    ~MessageRecorder() { Messages::resetSink(); }
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;

    QString last() const { return shown.isEmpty() ? QString() : shown.last().second; }
    QList<QPair<Messages::Kind, QString>> shown;
};

// Writes lines with CR LF after each, as the program's own files are written.
inline void writeLinesFile(const QString &path, const QStringList &lines)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    for (const QString &line : lines) {
        file.write(line.toUtf8());
        file.write("\r\n");
    }
}

// A data base file: counts, 31 reserved lines "-1", then each column's name and values.
inline QStringList dataBaseLines(const QList<QStringList> &columns)
{
    qsizetype rows = 0;
    for (const QStringList &column : columns)
        rows = std::max(rows, column.size());
    QStringList lines{QString::number(columns.size()), QString::number(rows)};
    for (int i = 0; i < 31; ++i)
        lines << QStringLiteral("-1");
    for (const QStringList &column : columns)
        lines << column;
    return lines;
}

#pragma once
// Small helpers shared by the suites.

#include "app/AppError.h"

#include <QList>
#include <QPair>
#include <QString>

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

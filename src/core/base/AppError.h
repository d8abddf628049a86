#pragma once
// Failures of a handler: thrown where they happen, shown by the guard around the handler.

#include <QString>
#include <exception>
#include <functional>

#include <QByteArray>

class AppError : public std::exception
{
public:
    explicit AppError(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
    const QString &message() const noexcept { return message_; }
    const char *what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

namespace Messages {

enum class Kind { Error, Warning, Information };

// Where messages go. The window presents them as message boxes, the command line on standard
// error; tests install a sink that records them. A sink set overrides the presenter.
using Sink = std::function<void(Kind, const QString &)>;
void setSink(Sink sink);
void resetSink();
// What shows a message when no sink is set; without one, messages go to standard error.
void setPresenter(Sink presenter);

// Whether to open what was read of a damaged file: the window asks the user, showing the damage,
// with both answers. Without an asker (the command line, scripts) nobody can answer, and the
// opening fails.
using KeepAsker = std::function<bool(const QString &damage)>;
void setKeepAsker(KeepAsker asker);
bool canAskToKeep();
// The asker's answer; false when there is none.
bool askToKeep(const QString &damage);

// The application's standard error box.
void showStandardError(const QString &message);
// A message box of the given kind with one OK button.
void show(Kind kind, const QString &message);

} // namespace Messages

// Runs a handler body; a failure ends it and shows its message in the standard error box.
void runGuarded(const std::function<void()> &body);

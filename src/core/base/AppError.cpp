/*
 * Delivers messages to a replaceable receiver and turns a handler's exceptions into such messages.
 * show picks the sink, then the presenter, then standard error, and runGuarded reaches it through
 * showStandardError; the receivers are shared by the whole process.
 */
#include "core/base/AppError.h"

#include <cstdio>
#include <new>

namespace Messages {
namespace {
// A static inside the function is built on first use, so a setter works even during the start-up
// of other statics.
Sink &currentSink()
{
    static Sink sink;
    return sink;
}
Sink &currentPresenter()
{
    static Sink presenter;
    return presenter;
}
KeepAsker &currentAsker()
{
    static KeepAsker asker;
    return asker;
}
} // namespace

void setKeepAsker(KeepAsker asker) { currentAsker() = std::move(asker); }
bool canAskToKeep() { return static_cast<bool>(currentAsker()); }
// Tests for an asker first, because calling an empty std::function throws.
bool askToKeep(const QString &damage) { return currentAsker() && currentAsker()(damage); }

void setSink(Sink sink) { currentSink() = std::move(sink); }
void resetSink() { currentSink() = nullptr; }
void setPresenter(Sink presenter) { currentPresenter() = std::move(presenter); }

void show(Kind kind, const QString &message)
{
    if (currentSink()) {
        currentSink()(kind, message);
        return;
    }
    if (currentPresenter()) {
        currentPresenter()(kind, message);
        return;
    }
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

void showStandardError(const QString &message) { show(Kind::Error, message); }

} // namespace Messages

void runGuarded(const std::function<void()> &body)
{
    // AppError must be caught before std::exception, its base. Exceptions not derived from
    // std::exception pass through.
    try {
        body();
    } catch (const AppError &error) {
        Messages::showStandardError(error.message());
    } catch (const std::bad_alloc &) {
        Messages::showStandardError(QStringLiteral("Out of memory"));
    } catch (const std::exception &error) {
        Messages::showStandardError(QString::fromUtf8(error.what()));
    }
}

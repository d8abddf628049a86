/*
 * Delivers messages to a replaceable sink or, when none is set, to a modal message box.
 * runGuarded() feeds it: exceptions escaping the body become error messages there.
 */
#include "app/AppError.h"

#include <QApplication>
#include <QMessageBox>
#include <new>

namespace Messages {
namespace {
// Built on first use, so it is ready even for calls made during static initialization.
Sink &currentSink()
{
    static Sink sink;
    return sink;
}
} // namespace

void setSink(Sink sink) { currentSink() = std::move(sink); }
void resetSink() { currentSink() = nullptr; }

void show(Kind kind, const QString &message)
{
    if (currentSink()) {
        currentSink()(kind, message);
        return;
    }
    QWidget *parent = QApplication::activeWindow();
    const QString title = QApplication::applicationDisplayName();
    switch (kind) {
    case Kind::Error: QMessageBox::critical(parent, title, message); break;
    case Kind::Warning: QMessageBox::warning(parent, title, message); break;
    case Kind::Information: QMessageBox::information(parent, title, message); break;
    }
}

void showStandardError(const QString &message) { show(Kind::Error, message); }

} // namespace Messages

void runGuarded(const std::function<void()> &body)
{
    try {
        body();
    } catch (const AppError &error) {
        Messages::showStandardError(error.message());
    } catch (const std::bad_alloc &) {
        // std::bad_alloc derives from std::exception, so its handler must stand before the general
        // one. Thrown objects of types not listed here pass on to the caller.
        Messages::showStandardError(QStringLiteral("Out of memory"));
    } catch (const std::exception &error) {
        Messages::showStandardError(QString::fromUtf8(error.what()));
    }
}

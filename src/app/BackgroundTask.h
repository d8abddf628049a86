#pragma once
// Runs a long read off the window's thread: the window repaints and stays responsive, a progress
// dialog with Cancel shows after a moment, the cursor is busy. The result (or the failure) comes
// back on the window's thread.

#include "core/base/LoadProgress.h"

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace BackgroundTask {

// How long a task may run before its progress dialog shows.
inline constexpr int ShowAfterMs = 300;

// Runs work on another thread and waits in a local event loop. Returns false when the user
// cancelled; a failure of the work is rethrown here.
bool run(QWidget *parent, const QString &label, const std::function<void(LoadProgress &)> &work,
         const QString &cancelText = QStringLiteral("Cancel"));

// Typed form: the value the work made, or nothing when cancelled.
template <class T>
std::optional<T> compute(QWidget *parent, const QString &label, const std::function<T(LoadProgress &)> &work,
                         const QString &cancelText = QStringLiteral("Cancel"))
{
    std::optional<T> result;
    if (!run(parent, label, [&](LoadProgress &progress) { result.emplace(work(progress)); }, cancelText))
        return std::nullopt;
    return result;
}

} // namespace BackgroundTask

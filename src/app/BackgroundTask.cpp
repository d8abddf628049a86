/*
 * Runs the work on a second thread while a local event loop keeps the window alive, with a timer
 * copying the progress counters into a dialog. The thread uses locals of run() by reference, so
 * run() may not return before the thread has ended.
 */
#include "app/BackgroundTask.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <exception>
#include <limits>

namespace BackgroundTask {

bool run(QWidget *parent, const QString &label, const std::function<void(LoadProgress &)> &work, const QString &cancelText)
{
    LoadProgress progress;
    std::exception_ptr failure;
    QEventLoop loop;
    QThread *thread = QThread::create([&] {
        try {
            work(progress);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);

    QProgressDialog dialog(label, cancelText, 0, 1000, parent);
    dialog.setObjectName(QStringLiteral("LoadProgressDialog"));
    dialog.setWindowModality(Qt::WindowModal);
    // Shown by our own timer: the dialog's own estimate never shows it while the value stands.
    dialog.setMinimumDuration(std::numeric_limits<int>::max());
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setValue(0);
    dialog.hide();
    // The dialog is the timer's context, so work that ends sooner destroys it before it ever
    // shows.
    QTimer::singleShot(ShowAfterMs, &dialog, [&dialog] { dialog.show(); });
    // Cancelling only raises a request; the wait goes on until the work itself returns or throws.
    QObject::connect(&dialog, &QProgressDialog::canceled, [&progress] { progress.cancel(); });

    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const std::int64_t total = progress.total();
        const std::int64_t done = progress.done();
        // The bar counts in thousandths: 3 of 8 gives 375. An unknown total of 0 leaves it at 0.
        const int value = total > 0 ? static_cast<int>(std::min<std::int64_t>(1000, done * 1000 / total)) : 0;
        dialog.setValue(value);
    });

    QApplication::setOverrideCursor(Qt::BusyCursor);
    poll.start();
    thread->start();
    if (!thread->isFinished())
        loop.exec(QEventLoop::AllEvents);
    // Once the thread has ended, failure can be read without a lock and the thread object deleted.
    thread->wait();
    poll.stop();
    QApplication::restoreOverrideCursor();
    delete thread;

    if (failure) {
        // An exception after a cancel counts as the cancel taking effect and is not reported.
        if (progress.cancelled())
            return false;
        std::rethrow_exception(failure);
    }
    return !progress.cancelled();
}

} // namespace BackgroundTask

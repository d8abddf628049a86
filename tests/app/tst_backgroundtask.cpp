// Long reads off the window's thread: the window's events go on, Cancel stops the read, a failure
// comes back to the caller.
#include "AppTestMain.h"
#include "TestSupport.h"

#include "app/BackgroundTask.h"

#include <QProgressDialog>
#include <QPushButton>
#include <QtTest>
#include <atomic>

class TestBackgroundTask : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowEventsGoOnDuringTheWork()
    {
        // The work can only end when a timer of the window's thread has fired: a blocked
        // thread would never let it.
        std::atomic<bool> released{false};
        QTimer::singleShot(20, [&released] { released = true; });
        const auto result = BackgroundTask::compute<int>(nullptr, QStringLiteral("Reading"), [&](LoadProgress &) {
            while (!released)
                QThread::yieldCurrentThread();
            return 42;
        });
        QVERIFY(result);
        QCOMPARE(*result, 42);
    }

    void cancelStopsTheWork()
    {
        bool dialogSeen = false;
        // The dialog shows only after its delay; Cancel is pressed once it is there.
        std::function<void()> pressCancel;
        pressCancel = [&] {
            auto *dialog = QApplication::activeModalWidget()
                               ? qobject_cast<QProgressDialog *>(QApplication::activeModalWidget())
                               : nullptr;
            if (!dialog) {
                const auto dialogs = QApplication::topLevelWidgets();
                for (QWidget *widget : dialogs) {
                    if (auto *candidate = qobject_cast<QProgressDialog *>(widget); candidate && candidate->isVisible())
                        dialog = candidate;
                }
            }
            if (dialog) {
                dialogSeen = true;
                auto *button = dialog->findChild<QPushButton *>();
                QVERIFY(button);
                button->click();
            } else {
                QTimer::singleShot(20, pressCancel);
            }
        };
        QTimer::singleShot(0, pressCancel);
        const bool finished = BackgroundTask::run(nullptr, QStringLiteral("Reading"), [](LoadProgress &progress) {
            progress.setTotal(100);
            while (true) {
                progress.throwIfCancelled();
                QThread::msleep(1);
            }
        });
        QVERIFY(dialogSeen);
        QVERIFY(!finished);
    }

    void failureComesBack()
    {
        QVERIFY_THROWS_EXCEPTION(AppError, BackgroundTask::run(nullptr, QStringLiteral("Reading"), [](LoadProgress &) {
            throw AppError(QStringLiteral("The workbook is damaged."));
        }));
    }
};

VESPRAL_APP_TEST_MAIN(TestBackgroundTask)
#include "tst_backgroundtask.moc"

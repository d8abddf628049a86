// The splash's start-up wait: at least the five seconds of its Timer2, asleep in the event loop
// between timer ticks rather than polling.
#include "AppTestMain.h"
#include "app/Unit2.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>
#include <ctime>

namespace {

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

} // namespace

class TestSplash : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void waitsFiveSecondsAsleep()
    {
        QElapsedTimer shown;
        shown.start();
        TForm2 splash;
        splash.show();
        int ticks = 0;
        connect(splash.Timer1, &QTimer::timeout, this, [&ticks] { ++ticks; });
        const double cpuBefore = cpuSeconds();
        splash.waitUntilDone();
        const double cpu = cpuSeconds() - cpuBefore;
        const qint64 waited = shown.elapsed();

        QVERIFY2(waited >= 5000, qPrintable(QString::number(waited)));
        QVERIFY2(waited < 7000, qPrintable(QString::number(waited)));
        QVERIFY(!splash.Timer1->isActive());
        QVERIFY(!splash.Timer2->isActive());
        // The runner ran while waiting, and a busy wait would have taken the whole time.
        QVERIFY2(ticks > 100, qPrintable(QString::number(ticks)));
        QVERIFY2(cpu < 0.5 * double(waited) / 1000.0, qPrintable(QString::number(cpu)));
    }

    void waitEndsAtOnceWhenTimer2HasFired()
    {
        TForm2 splash;
        splash.Timer2Timer();
        QElapsedTimer waited;
        waited.start();
        splash.waitUntilDone();
        QVERIFY(waited.elapsed() < 1000);
    }
};

VESPRAL_APP_TEST_MAIN(TestSplash)
#include "tst_splash.moc"

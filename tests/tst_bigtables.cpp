// Big and hostile files through the window's own open routes: a text of 200 MB without line
// breaks opens and shows in bounded time and memory; a FIFO or device is refused at once.
#include "TestSupport.h"

#include "app/Main.h"
#include "app/StringGrid.h"
#include "core/data/ShownText.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Bytes written to the file and, the filler being ASCII, also the characters expected back. As a
// QString they take two bytes each: 400,000,000 bytes, about 381 of the megabytes peakMegabytes()
// counts.
constexpr qint64 LongText = 200'000'000;

// Reads the kernel's high-water mark of resident memory, which does not fall when memory is freed,
// so the difference of two calls catches a short-lived peak between them. Without the file or the
// line it gives 0.
double peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// A file whose given line is a text of 200 MB without any break.
bool writeLongLineFile(const QString &path, const QByteArray &before, const QByteArray &after)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(before);
    const QByteArray block(1 << 20, 'x');
    // Writing in blocks of 1 MiB keeps this helper from raising the peak it helps to measure. The
    // 191st and last block is cut to the 770,560 bytes that are left.
    for (qint64 left = LongText; left > 0; left -= block.size())
        file.write(block.constData(), std::min<qint64>(left, block.size()));
    file.write(after);
    return file.error() == QFileDevice::NoError;
}

QByteArray headerLines(int cols, int rows)
{
    QByteArray bytes = QByteArray::number(cols) + "\r\n" + QByteArray::number(rows) + "\r\n";
    for (int i = 0; i < 31; ++i)
        bytes += "-1\r\n";
    return bytes;
}

// Should a reader block on the FIFO after all, a writer ends its wait after a few seconds, so
// that the test fails on the time instead of hanging.
class FifoUnblocker
{
public:
    explicit FifoUnblocker(QByteArray path) : path_(std::move(path)), thread_([this] { run(); }) {}
    // The join is required, since destroying a running std::thread ends the program. It may take
    // about 50 ms, because run() looks at stop_ only between sleeps.
    ~FifoUnblocker()
    {
        stop_ = true;
        thread_.join();
    }

private:
    void run()
    {
        for (int waited = 0; !stop_; waited += 50) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (waited < 5000)
                continue;
            // With O_NONBLOCK this open fails at once when nobody reads the FIFO, so the thread
            // cannot get stuck itself. When a reader is waiting it succeeds, and the close then
            // gives that reader an end of file. Attempts start after about five seconds and repeat
            // until stop_ is set.
            const int fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
    }

    QByteArray path_;
    std::atomic<bool> stop_{false};
    // Declared last, so that path_ and stop_ are initialised before run() starts to use them.
    std::thread thread_;
};

} // namespace

class TestBigTables : public QObject
{
    Q_OBJECT

    QTemporaryDir config_;

private Q_SLOTS:
    void initTestCase() { qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit()); }

    void longTextOpensCheaply_data()
    {
        QTest::addColumn<bool>("asName");
        QTest::newRow("a column name of 200 MB") << true;
        QTest::newRow("a whole file without breaks") << false;
    }
    void longTextOpensCheaply()
    {
        QFETCH(bool, asName);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("long.vdb"));
        // The name is row 0 of the first column, followed by 1 and 2; the second column has B and
        // 3. The file ends one line short of 2 x 3 cells, and no message is expected for that.
        QVERIFY(asName ? writeLongLineFile(path, headerLines(2, 3), "\r\n1\r\n2\r\nB\r\n3\r\n")
                       : writeLongLineFile(path, QByteArray(), QByteArray()));

        MessageRecorder messages;
        TForm1 w;
        w.show();
        w.PageControl1->setCurrentWidget(w.TabSheet1);
        QCoreApplication::processEvents();
        // Taken after the window has been shown and its events handled, so that its own cost stays
        // out of the difference.
        const double peakBefore = peakMegabytes();
        QElapsedTimer timer;
        timer.start();
        // The answer must be prepared before the trigger, which does not return until the dialog
        // is done.
        answerNextFileDialog(path, 1);
        w.OpenAction->trigger();
        // repaint() draws at once instead of queuing, which puts the drawing of the long text
        // inside the measured span. It does nothing on a hidden widget, hence the change of page
        // before the combo box.
        w.StringGrid1->viewport()->repaint();
        w.PageControl1->setCurrentWidget(w.TabSheet2);
        w.ComboBox1->repaint();
        QCoreApplication::processEvents();
        const qint64 took = timer.elapsed();
        const double added = peakMegabytes() - peakBefore;
        // Generous bounds, for sanitizer builds too: a whole text laid out or completed took
        // minutes and gigabytes.
        QVERIFY2(took < 60000, qPrintable(QString::number(took)));
        QVERIFY2(added < 1000, qPrintable(QString::number(added)));

        if (!asName) {
            // Without breaks the whole file is its first line, where a number is expected. The
            // message must quote just 60 characters of it and an ellipsis.
            QCOMPARE(messages.last(), QLatin1Char('\'') + QString(60, u'x') + QChar(0x2026)
                                          + QStringLiteral("' is not a valid integer value"));
            return;
        }
        QCOMPARE(messages.shown.size(), 0);
        const QString shown = QString(ShownText::MaxChars, u'x') + QChar(0x2026);
        QCOMPARE(w.ComboBox1->itemText(0), shown);
        QCOMPARE(w.ComboBox1->itemText(1), QStringLiteral("B"));
        QCOMPARE(w.StringGrid1->model()->index(0, 0).data().toString(), shown);
        QCOMPARE(w.StringGrid1->model()->index(2, 0).data().toString(), QStringLiteral("2"));
        // Kept whole for saving.
        const QString name = w.StringGrid1->cell(0, 0);
        // Size and count together prove that the cell holds nothing but the filler, with no
        // ellipsis and nothing cut.
        QCOMPARE(name.size(), LongText);
        QCOMPARE(name.count(u'x'), LongText);
    }

    void refusesFifoOnEveryRoute_data()
    {
        QTest::addColumn<QString>("route");
        QTest::newRow("Open data base, data base filter") << "database";
        QTest::newRow("Open data base, workbook filter") << "workbook";
        QTest::newRow("Open project") << "project";
    }
    void refusesFifoOnEveryRoute()
    {
        QFETCH(QString, route);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.vdb"));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        // Declared after the folder and so destroyed before it: the thread has ended by the time
        // the FIFO is removed.
        const FifoUnblocker unblocker(QFile::encodeName(path));

        MessageRecorder messages;
        TForm1 w;
        QElapsedTimer timer;
        timer.start();
        if (route == QLatin1String("project")) {
            answerNextFileDialog(path);
            w.OpenProjectAction->trigger();
        } else {
            answerNextFileDialog(path, route == QLatin1String("database") ? 1 : 0);
            w.OpenAction->trigger();
        }
        // Below the five seconds after which the unblocker steps in, so an open that had to be
        // rescued still fails here.
        QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(messages.last(), QStringLiteral("Cannot open file \"%1\". It is not a regular file.").arg(path));
        QCOMPARE(w.windowTitle(), TForm1::startCaption());
    }
};

QTEST_MAIN(TestBigTables)
#include "tst_bigtables.moc"

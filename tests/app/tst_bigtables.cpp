// Big and hostile files through the window's own open routes: a text of 200 MB without line
// breaks opens and shows in bounded time and memory; a FIFO or device is refused at once.
#include "AppTestMain.h"
#include "ChildProcess.h"
#include "TestSupport.h"

#include "app/Main.h"
#include "app/StringGrid.h"
#include "app/TextImportDialog.h"
#include "core/data/ShownText.h"

#include <QComboBox>
#include <QImage>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr qint64 LongText = 200'000'000;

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

// The peak resident size starts again from the current one.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// A file whose given line is a text of 200 MB without any break.
bool writeLongLineFile(const QString &path, const QByteArray &before, const QByteArray &after)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(before);
    const QByteArray block(1 << 20, 'x');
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

// A project of two columns and four rows whose Graph curve (the raw column), phase portrait
// (least squares of degree 1) and pseudo-phase portrait (against column 1) are all built on
// column 0.
QByteArray projectHead()
{
    QByteArray bytes = "2\r\n4\r\n0\r\n1\r\n0\r\n7\r\n";
    for (int i = 0; i < 20; ++i)
        bytes += "-1\r\n";
    bytes += "0\r\n1\r\n1\r\n0\r\n1\r\n1\r\n1\r\n";
    return bytes;
}

// The largest peak resident size of a child process this one has waited for.
double childPeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Watches the FIFO for a reader: a writer's non-blocking open succeeds only while one has it
// open (or waits in open() for a writer). The reader is then let go, so that the test fails
// instead of hanging.
class FifoWatch
{
public:
    explicit FifoWatch(QByteArray path) : path_(std::move(path)), thread_([this] { run(); }) {}
    ~FifoWatch()
    {
        stop_ = true;
        thread_.join();
    }
    bool readerCame() const { return readerCame_; }

private:
    void run()
    {
        while (!stop_) {
            const int fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                readerCame_ = true;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    QByteArray path_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> readerCame_{false};
    std::thread thread_;
};

} // namespace

class TestBigTables : public QObject
{
    Q_OBJECT

private Q_SLOTS:

    // Each route a file takes into the program, with a text of 200 MB as a column's name (the
    // Graph curve and both portraits of a project are built on that column) or as the whole file:
    // a correct import or a clear message, in bounded time and memory, the window usable.
    void longTextOnEveryRoute_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("asName");
        QTest::addColumn<QString>("message"); // what the message says, if one shows
        QTest::addColumn<bool>("opens");
        // The message that names the bad first line shows only its beginning.
        const QString notAnInteger =
            QLatin1Char('\'') + QString(60, u'x') + QChar(0x2026) + QStringLiteral("' is not a valid integer value");
        for (const char *route : {"database", "project", "commandline"}) {
            QTest::addRow("%s, a column name of 200 MB", route) << route << true << QString() << true;
            QTest::addRow("%s, a whole file without breaks", route) << route << false << notAnInteger << false;
        }
        // A text table leaves out a line too long to split, and says so.
        QTest::newRow("texttable, a column name of 200 MB")
            << "texttable" << true
            << QStringLiteral("Line 1: \"") + QString(60, u'x') + QChar(0x2026)
                   + QStringLiteral("\": the line is longer than 16 MB")
            << true;
        QTest::newRow("texttable, a whole file without breaks")
            << "texttable" << false << QStringLiteral("The file holds no table.") << false;
    }
    void longTextOnEveryRoute()
    {
        QFETCH(QString, route);
        QFETCH(bool, asName);
        QFETCH(QString, message);
        QFETCH(bool, opens);
        QTemporaryDir dir;
        const bool project = route == QLatin1String("project") || route == QLatin1String("commandline");
        const bool textTable = route == QLatin1String("texttable");
        const QString path = dir.filePath(project     ? QStringLiteral("long.vpr")
                                          : textTable ? QStringLiteral("long.csv")
                                                      : QStringLiteral("long.vdb"));
        const QByteArray cells = "\r\n1\r\n2\r\n3\r\nB\r\n3\r\n4\r\n5\r\n";
        if (!asName)
            QVERIFY(writeLongLineFile(path, QByteArray(), QByteArray()));
        else if (textTable)
            QVERIFY(writeLongLineFile(path, QByteArray(), ";B\n1;3\n2;4\n3;5\n"));
        else
            QVERIFY(writeLongLineFile(path, project ? projectHead() : headerLines(2, 4), cells));
        QElapsedTimer timer;
        timer.start();

        if (route == QLatin1String("commandline")) {
            const ChildRun child = runProgram(QStringLiteral(VESPRAL_PROGRAM),
                                              {QStringLiteral("--export-pictures"), dir.filePath(QStringLiteral("out")),
                                               QStringLiteral("--format"), QStringLiteral("png"), path},
                                              childEnvironment(AppTest::configHome()), 120000);
            QVERIFY2(child.finished, child.output.constData());
            // The largest child so far: this one is no larger.
            QVERIFY2(childPeakMegabytes() < 1500, qPrintable(QString::number(childPeakMegabytes())));
            QCOMPARE(child.exitCode, opens ? 0 : 1);
            QVERIFY2(child.output.contains(message.toUtf8()), child.output.left(2000).constData());
            if (opens) {
                QVERIFY(!QImage(dir.filePath(QStringLiteral("out/B.png"))).isNull());
                QVERIFY(!QImage(dir.filePath(QStringLiteral("out/B-pp.png"))).isNull());
            }
            return;
        }

        MessageRecorder messages;
        TForm1 w;
        w.show();
        w.PageControl1->setCurrentWidget(w.TabSheet1);
        QCoreApplication::processEvents();
        resetPeak();
        const double peakBefore = peakMegabytes();
        if (route == QLatin1String("project")) {
            answerNextFileDialog(path);
            w.OpenProjectAction->trigger();
        } else {
            answerNextFileDialog(path, textTable ? 2 : 1, [] {
                // The text import dialog, when it asks, takes its guess.
                QTimer::singleShot(0, [] {
                    if (auto *dialog = qobject_cast<TextImportDialog *>(QApplication::activeModalWidget()))
                        dialog->accept();
                });
            });
            w.OpenAction->trigger();
        }
        // Every tab the table shows in is painted.
        for (QWidget *tab : {w.TabSheet1, w.TabSheet2, w.TabSheet3, w.TabSheet4}) {
            w.PageControl1->setCurrentWidget(tab);
            w.repaint();
        }
        QCoreApplication::processEvents();
        const qint64 took = timer.elapsed();
        const double added = peakMegabytes() - peakBefore;
        // Generous bounds, for sanitizer builds too: a whole text laid out or completed took
        // minutes and gigabytes.
        QVERIFY2(took < 60000, qPrintable(QString::number(took)));
        QVERIFY2(added < 1000, qPrintable(QString::number(added)));
        if (message.isEmpty())
            QVERIFY2(messages.shown.isEmpty(), qPrintable(messages.last().left(600)));
        else
            QVERIFY2(messages.shown.size() == 1 && messages.last().contains(message) && messages.last().size() < 1000,
                     qPrintable(messages.last().left(600)));
        if (!opens) {
            QCOMPARE(w.windowTitle(), TForm1::startCaption());
            QCOMPARE(w.ComboBox1->count(), 0);
            return;
        }
        QCOMPARE(w.windowTitle(), TForm1::startCaption() + QStringLiteral(" - ") + QFileInfo(path).fileName());
        if (textTable) {
            // The lines after the long one.
            QCOMPARE(w.StringGrid1->rowCount(), 3);
            return;
        }
        const QString shown = QString(ShownText::MaxChars, u'x') + QChar(0x2026);
        QCOMPARE(w.ComboBox1->itemText(0), shown);
        QCOMPARE(w.ComboBox1->itemText(1), QStringLiteral("B"));
        QCOMPARE(w.StringGrid1->model()->index(0, 0).data().toString(), shown);
        QCOMPARE(w.StringGrid1->model()->headerData(0, Qt::Horizontal, Qt::ToolTipRole).toString(), shown);
        QCOMPARE(w.StringGrid1->model()->index(2, 0).data().toString(), QStringLiteral("2"));
        // Kept whole for saving.
        const QString name = w.StringGrid1->cell(0, 0);
        QCOMPARE(name.size(), LongText);
        QCOMPARE(name.count(u'x'), LongText);
        if (!project)
            return;
        // The replayed curves are named as the choosers show the column.
        QCOMPARE(w.State.SeriesCount, 1);
        QCOMPARE(w.Series1->dataCount(), 3);
        QCOMPARE(w.Series1->name(), shown);
        QVERIFY(w.Label4->text().size() < 2 * ShownText::MaxChars);
        QVERIFY(w.Series6->dataCount() > 0);
        QCOMPARE(w.Series6->name(), shown);
        QVERIFY(w.LineSeries1->dataCount() > 0);
        QCOMPARE(w.LineSeries1->name(), QStringLiteral("B (") + shown + QLatin1Char(')'));
    }

    void refusesFifoOnEveryRoute_data()
    {
        QTest::addColumn<QString>("route");
        QTest::newRow("Open data base, data base filter") << "database";
        QTest::newRow("Open data base, workbook filter") << "workbook";
        QTest::newRow("Open data base, text table filter") << "text table";
        QTest::newRow("Open project") << "project";
    }
    void refusesFifoOnEveryRoute()
    {
        QFETCH(QString, route);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.vdb"));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        const FifoWatch watch(QFile::encodeName(path));

        MessageRecorder messages;
        TForm1 w;
        // A text table read anyway would go on to its import dialog: closed, so the case fails.
        QTimer importDialogCloser;
        connect(&importDialogCloser, &QTimer::timeout, [] {
            if (auto *dialog = qobject_cast<TextImportDialog *>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        importDialogCloser.start(20);
        if (route == QLatin1String("project")) {
            answerNextFileDialog(path);
            w.OpenProjectAction->trigger();
        } else {
            answerNextFileDialog(path, route == QLatin1String("database") ? 1 : route == QLatin1String("workbook") ? 0 : 2);
            w.OpenAction->trigger();
        }
        QVERIFY(!watch.readerCame());
        QCOMPARE(messages.last(), QStringLiteral("Cannot open file \"%1\". It is not a regular file.").arg(path));
        QCOMPARE(w.windowTitle(), TForm1::startCaption());
    }
};

VESPRAL_APP_TEST_MAIN(TestBigTables)
#include "tst_bigtables.moc"

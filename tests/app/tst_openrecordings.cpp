// Recordings (EDF/BDF, MATLAB, HDF5, sound files) reach the window by every route a table does:
// their own filter in Open data base, "All files" (by the name, or by the first bytes when the
// name says nothing), a drop, File → Recent and the command line. The chooser asked for a file of
// several parts can be cancelled, and then nothing changes.
#include "TestSupport.h"

#include "app/Main.h"
#include "app/RecordingChooser.h"
#include "app/StringGrid.h"
#include "core/project/RecentFiles.h"

#include <QComboBox>
#include <QMimeData>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Accepts (or cancels) every recording chooser that comes up while the object lives.
class ChooserAnswerer
{
public:
    explicit ChooserAnswerer(bool accept)
    {
        QObject::connect(&timer_, &QTimer::timeout, [this, accept] {
            if (auto *chooser = qobject_cast<RecordingChooser *>(QApplication::activeModalWidget())) {
                ++answered;
                if (accept)
                    chooser->accept();
                else
                    chooser->reject();
            }
        });
        timer_.start(20);
    }
    int answered = 0;

private:
    QTimer timer_;
};

enum class Route { OwnFilter, AllFilesFilter, NamelessUnderAllFiles, Drop, Recent, StartFile };

QStringList chooserItems(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

int filterIndex(const TForm1 &w, const QString &name)
{
    const QStringList filters = w.OpenDialog1->nameFilters();
    for (int i = 0; i < filters.size(); ++i)
        if (filters[i].startsWith(name))
            return i;
    return -1;
}

} // namespace

Q_DECLARE_METATYPE(Route)

class TestOpenRecordings : public QObject
{
    Q_OBJECT

    QTemporaryDir config_;
    QTemporaryDir dir_;

    // A copy of the fixture: its extension in capitals, or none at all.
    QString copyOf(const QString &fixture, bool withExtension)
    {
        const QFileInfo info(fixture);
        const QString name = QStringLiteral("route-") + info.completeBaseName() +
                             (withExtension ? QLatin1Char('.') + info.suffix().toUpper() : QString());
        const QString copy = dir_.filePath(name);
        QFile::remove(copy);
        if (!QFile::copy(QStringLiteral(VESPRAL_TEST_DATA "/signals/") + fixture, copy))
            return {};
        return copy;
    }

    static void openBy(Route route, TForm1 &w, const QString &path, const QString &filter)
    {
        switch (route) {
        case Route::OwnFilter:
            QVERIFY(filterIndex(w, filter) >= 0);
            answerNextFileDialog(path, filterIndex(w, filter));
            runGuarded([&w] { w.OpenActionExecute(); });
            return;
        case Route::AllFilesFilter:
        case Route::NamelessUnderAllFiles:
            answerNextFileDialog(path, int(w.OpenDialog1->nameFilters().indexOf(QStringLiteral("All files (*)"))));
            runGuarded([&w] { w.OpenActionExecute(); });
            return;
        case Route::Drop: {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(path)});
            QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&w, &enter);
            QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&w, &drop);
            return;
        }
        case Route::Recent:
            for (QAction *item : w.Recent1->actions()) {
                if (item->text() == QDir::toNativeSeparators(path)) {
                    item->trigger();
                    return;
                }
            }
            QFAIL("the file is not in the Recent menu");
            return;
        case Route::StartFile: runGuarded([&w, &path] { w.openStartFile(path); }); return;
        }
    }

private Q_SLOTS:
    void initTestCase() { qputenv("XDG_CONFIG_HOME", config_.path().toUtf8()); }

    // The columns are the ones the readers' own tests check against the writers' values; the
    // chooser is asked for files of several parts (rates, variables, datasets) on every route.
    void everyRouteOpensEveryRecording_data()
    {
        QTest::addColumn<Route>("route");
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("firstColumns");
        QTest::addColumn<QString>("secondCell");
        QTest::addColumn<bool>("asks");
        QTest::addColumn<QString>("note");
        const struct
        {
            const char *name;
            Route route;
        } routes[] = {{"own filter", Route::OwnFilter},      {"All files", Route::AllFilesFilter},
                      {"nameless", Route::NamelessUnderAllFiles}, {"drop", Route::Drop},
                      {"recent", Route::Recent},             {"start file", Route::StartFile}};
        for (const auto &route : routes) {
            const auto row = [&route](const char *fixture) -> QTestData & {
                return QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(route.name, fixture)))
                       << route.route << QString::fromLatin1(fixture);
            };
            // At start nothing is asked: the reader's own choice opens, what it leaves out named.
            const bool asks = route.route != Route::StartFile;
            row("stereo.wav") << "Sound files" << "time, s|channel 1" << "0.000125" << false << "";
            row("stereo.flac") << "Sound files" << "time, s|channel 1" << "0.000125" << false << "";
            // The signal of the other rate is named as left out.
            row("two-rates.edf") << "EDF and BDF" << "time, s|Fp1, uV" << "0.125" << asks << "Resp, mV at 4 Hz";
            row("one.bdf") << "EDF and BDF" << "time, s|Status, uV" << "0.3333333333333333" << false << "";
            row("v5.mat") << "MATLAB" << "x|m(:,1)" << "-1.25" << asks << (asks ? "" : "c: cell array: not supported");
            row("v73.mat") << "MATLAB" << "x" << "-1.25" << false << "";
            row("data.h5") << "HDF5" << "/grid[:,0]|/grid[:,1]" << "-1" << asks
                           << (asks ? "" : "/cube: 3 dimensions: not supported");
        }
    }
    void everyRouteOpensEveryRecording()
    {
        QFETCH(Route, route);
        QFETCH(QString, fixture);
        QFETCH(QString, filter);
        QFETCH(QString, firstColumns);
        QFETCH(QString, secondCell);
        QFETCH(bool, asks);
        QFETCH(QString, note);
        const QString path = copyOf(fixture, route != Route::NamelessUnderAllFiles);
        QVERIFY(!path.isEmpty());
        if (route == Route::Recent)
            RecentFiles::add(path, false);
        MessageRecorder messages;
        ChooserAnswerer answerer(true);
        TForm1 w;
        openBy(route, w, path, filter);
        if (note.isEmpty())
            QVERIFY2(messages.shown.isEmpty(), qPrintable(messages.last()));
        else
            QVERIFY2(messages.shown.size() == 1 && messages.last().contains(note), qPrintable(messages.last()));
        const int columns = int(firstColumns.count(QLatin1Char('|'))) + 1;
        QCOMPARE(chooserItems(w.ComboBox1).mid(0, columns).join(QLatin1Char('|')), firstColumns);
        QCOMPARE(w.StringGrid1->cell(0, 2), secondCell);
        QCOMPARE(answerer.answered, asks ? 1 : 0);
        QVERIFY(w.windowTitle().endsWith(QStringLiteral(" - ") + QFileInfo(path).fileName()));
    }

    // Cancel in the chooser leaves the data base, its name and the title as they were.
    void cancelInTheChooserChangesNothing()
    {
        const QString base = dir_.filePath(QStringLiteral("kept.vdb"));
        writeLinesFile(base, dataBaseLines({{"Time", "1", "2"}, {"Voltage", "3", "4"}}));
        MessageRecorder messages;
        TForm1 w;
        runGuarded([&w, &base] { w.openStartFile(base); });
        const QString title = w.windowTitle();
        QCOMPARE(chooserItems(w.ComboBox1).mid(0, 2), QStringList({"Time", "Voltage"}));

        ChooserAnswerer answerer(false);
        const QString path = copyOf(QStringLiteral("two-rates.edf"), true);
        openBy(Route::Drop, w, path, {});
        QCOMPARE(answerer.answered, 1);
        QVERIFY2(messages.shown.isEmpty(), qPrintable(messages.last()));
        QCOMPARE(w.windowTitle(), title);
        QCOMPARE(chooserItems(w.ComboBox1).mid(0, 2), QStringList({"Time", "Voltage"}));
        QCOMPARE(w.StringGrid1->cell(1, 2), QStringLiteral("4"));
    }
};

QTEST_MAIN(TestOpenRecordings)
#include "tst_openrecordings.moc"

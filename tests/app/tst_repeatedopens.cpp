// Opening files again and again holds no more memory than opening them once: what an opening
// makes goes when the next one replaces it.
#include "TestSupport.h"
#include "app/Main.h"
#include "core/base/TextFileDecoding.h"

#include <QTemporaryDir>
#include <QtTest>
#include <malloc.h>

namespace {

// Bytes the allocator has handed out and not got back.
std::int64_t allocatedBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<std::int64_t>(info.uordblks + info.hblkhd);
}

// What a project's opening does around the replay of lines already read (OpenProjPostr).
void replayLines(TForm1 &w, const QStringList &lines)
{
    w.clearChoosers();
    w.ClearC2C3();
    w.State.PhaseBuilt = false;
    w.State.PseudoPhaseBuilt = false;
    w.State.DbLoaded = true;
    w.ClearActionExecute();
    w.State.DbLines = lines;
    w.OpenProjPostr();
    w.State.DbLines.clear();
}

} // namespace

class TestRepeatedOpens : public QObject
{
    Q_OBJECT

    QTemporaryDir config_;

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
        QLocale::setDefault(QLocale::c());
    }

    void opensHoldNothingMore_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("route"); // 0 Open project, 1 Open data base, 2 a start file, 3 the replay alone
        QTest::newRow("project") << QStringLiteral(VESPRAL_SOURCE_DIR "/examples/oscillations.vpr") << 0;
        QTest::newRow("data base") << QStringLiteral(VESPRAL_SOURCE_DIR "/examples/sensors.vdb") << 1;
        QTest::newRow("project at start") << QStringLiteral(VESPRAL_SOURCE_DIR "/examples/oscillations.vpr") << 2;
        QTest::newRow("text table at start") << QStringLiteral(VESPRAL_SOURCE_DIR "/examples/heating-logger.csv") << 2;
        QTest::newRow("replay of lines") << QStringLiteral(VESPRAL_SOURCE_DIR "/examples/oscillations.vpr") << 3;
    }
    void opensHoldNothingMore()
    {
        QFETCH(QString, file);
        QFETCH(int, route);
        MessageRecorder messages;
        TForm1 w;
        const auto open = [&] {
            runGuarded([&] {
                if (route == 0)
                    w.openProjectFile(file);
                else if (route == 1)
                    w.openDataBaseFile(file, OpenedTable::Kind::DataBase);
                else if (route == 2)
                    w.openStartFile(file);
                else
                    replayLines(w, TextFile::readLines(file));
            });
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        };
        // The first openings fill caches (fonts, the recent list, the settings) once.
        for (int i = 0; i < 30; ++i)
            open();
        const std::int64_t settled = allocatedBytes();
        constexpr int More = 200;
        for (int i = 0; i < More; ++i)
            open();
        const std::int64_t perOpen = (allocatedBytes() - settled) / More;
        qInfo() << "bytes held per opening:" << perOpen;
        QCOMPARE(messages.shown.size(), 0);
        QVERIFY2(perOpen < 512, qPrintable(QString::number(perOpen)));
    }
};

QTEST_MAIN(TestRepeatedOpens)
#include "tst_repeatedopens.moc"

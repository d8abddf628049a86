// The run lock's rule for what may be started or changed: each state the controls can be in,
// from the document's table, curves and history, the runs of the tabs and the offers of the last
// actions.
#include "AppTestMain.h"

#include "app/RunLock.h"
#include "core/Document.h"

#include <QAction>
#include <QPushButton>
#include <QtTest>

// Drives a RunLock over bare actions and buttons, with no window around them. A case brings the
// document, the runs and the offers into one situation, then reads the lock's decision back from
// the enabled states as a word of letters. The test enables or disables no control itself, so the
// word shows what the lock did.
class TestRunLock : public QObject
{
    Q_OBJECT

    struct Bench
    {
        Document document;
        QAction undo, redo, clear, save, saveAs;
        QWidget language;
        QPushButton graph, phase, delay;
        bool graphAnimating = false;
        bool phaseAnimating = false;
        bool delayAnimating = false;
        // Declared after the document, controls and flags it works with, so it is destroyed before
        // them. Its callbacks hold the address of the Bench, which therefore has to stay where it
        // was built.
        std::unique_ptr<RunLock> lock;
        int graphRun = -1, phaseRun = -1, delayRun = -1;

        Bench()
        {
            RunLock::Controls controls;
            controls.undo = &undo;
            controls.redo = &redo;
            controls.clear = &clear;
            controls.save = &save;
            controls.saveAs = &saveAs;
            controls.languageGroup = [this] { return &language; };
            lock = std::make_unique<RunLock>(document, controls);
            // The callback tells the lock whether the run is still animating, and the returned
            // number names the run in hold(), release() and busy(). The two portrait runs share
            // one reach, so holding either locks the Constructs of both.
            graphRun = lock->addRun(RunLock::Reach::Graph, &graph, [this] { return graphAnimating; });
            phaseRun = lock->addRun(RunLock::Reach::Portrait, &phase, [this] { return phaseAnimating; });
            delayRun = lock->addRun(RunLock::Reach::Portrait, &delay, [this] { return delayAnimating; });
        }
        void open() { document.adopt(Document::pastedTable(QStringLiteral("x\n1\n2\n3\n4"))); }
        void addCurves(int count)
        {
            // A failed QVERIFY returns from this helper only: the case goes on with fewer curves,
            // though it is still reported as failed.
            for (int k = 0; k < count; ++k) {
                GraphChoice choice;
                choice.column = 0;
                choice.smoothing = Smoothing::None;
                QVERIFY(document.constructGraph(choice));
                document.commitGraph();
            }
        }
        // Which of graph Construct, portrait Constructs, Undo, Redo, Clear, Save, Save as and
        // the Language group are enabled, as a word of letters.
        QString enabled() const
        {
            // Each control has a fixed place, and '-' fills it when the control is off: "GPU-C-AL"
            // says that Redo and Save are disabled and the rest enabled.
            QString word;
            const auto mark = [&word](bool on, char letter) { word += on ? QLatin1Char(letter) : QLatin1Char('-'); };
            mark(graph.isEnabled(), 'G');
            // The portrait Constructs go together; '?' when they part.
            if (phase.isEnabled() != delay.isEnabled())
                word += QLatin1Char('?');
            else
                mark(phase.isEnabled(), 'P');
            mark(undo.isEnabled(), 'U');
            mark(redo.isEnabled(), 'R');
            mark(clear.isEnabled(), 'C');
            mark(save.isEnabled(), 'S');
            mark(saveAs.isEnabled(), 'A');
            mark(language.isEnabled(), 'L');
            return word;
        }
    };

private Q_SLOTS:
    void followsTheDocumentAndTheRuns_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing open") << "none" << "-------L";
        QTest::newRow("a table open") << "open" << "GP----AL";
        QTest::newRow("two curves") << "two curves" << "GPU-C-AL";
        // With all slots taken there is no room for another Graph curve, while portraits can still
        // be constructed.
        QTest::newRow("six curves") << "six curves" << "-PU-C-AL";
        QTest::newRow("a Graph construction computing") << "graph holds" << "-P----A-";
        // A Graph run locks Undo and Clear although two curves exist, but leaves the portraits
        // free. A portrait run, in the next row, is the other way round: Undo and Clear stay on
        // and the Graph's Construct is locked as well.
        QTest::newRow("a Graph run with curves") << "graph runs" << "-P----A-";
        QTest::newRow("a portrait run with curves") << "portrait runs" << "--U-C-A-";
        QTest::newRow("the run ended") << "portrait ended" << "GPU-C-AL";
        QTest::newRow("reading a column") << "reading" << "GP----A-";
        QTest::newRow("a construction after the read") << "read released" << "GP----AL";
        QTest::newRow("Undo offers Redo") << "undone" << "GPURC-AL";
        QTest::newRow("Undo of the last curve") << "undone to none" << "GP-R--AL";
        // No curve exists in this case, so Clear is enabled by the offer alone.
        QTest::newRow("a failed construction offers Clear") << "failed" << "GP--C-AL";
        QTest::newRow("the next construction takes it back") << "failed, then constructing" << "-P----A-";
        QTest::newRow("a run aborted after it takes Clear back") << "failed, then aborted" << "GP----AL";
        QTest::newRow("a construction offers Save") << "save offered" << "GPU-CSAL";
        QTest::newRow("Clear takes back the offers, and may be undone") << "cleared" << "GPU---AL";
        QTest::newRow("an opening takes back every offer") << "reopened" << "GP----AL";
    }
    void followsTheDocumentAndTheRuns()
    {
        QFETCH(QString, situation);
        QFETCH(QString, expected);
        Bench b;
        if (situation != QLatin1String("none"))
            b.open();
        // "runs" matches the Graph and the portrait case alike. The "failed", "read" and "undone
        // to none" cases pass by here without curves.
        if (situation == QLatin1String("two curves") || situation.contains(QLatin1String("runs")) ||
            situation.contains(QLatin1String("ended")) || situation == QLatin1String("undone") ||
            situation == QLatin1String("save offered") || situation == QLatin1String("cleared") ||
            situation == QLatin1String("reopened"))
            b.addCurves(2);
        if (situation == QLatin1String("six curves"))
            b.addCurves(Document::SlotCount);
        // A held run is computing and nothing animates yet, so the hold by itself has to lock the
        // controls.
        if (situation == QLatin1String("graph holds"))
            b.lock->hold(b.graphRun);
        if (situation == QLatin1String("graph runs")) {
            // There is no hold here: the lock learns of the animation by asking the run's callback
            // during refresh().
            b.graphAnimating = true;
            b.lock->refresh();
        }
        if (situation.startsWith(QLatin1String("portrait"))) {
            b.lock->hold(b.phaseRun);
            b.phaseAnimating = true;
            // This release ends the computing, but the callback still reports an animation, so the
            // run stays busy. It takes a second release, after the animation has stopped, to free
            // the controls.
            b.lock->release(b.phaseRun);
            QVERIFY(b.lock->busy(b.phaseRun));
            if (situation == QLatin1String("portrait ended")) {
                b.phaseAnimating = false;
                b.lock->release(b.phaseRun);
            }
        }
        if (situation.startsWith(QLatin1String("read"))) {
            // The read locks the Language group and nothing else; the release of a later
            // construction, here the delay portrait's, gives it back.
            b.lock->holdLanguageForRead();
            if (situation == QLatin1String("read released")) {
                b.lock->hold(b.delayRun);
                b.lock->release(b.delayRun);
            }
        }
        if (situation.startsWith(QLatin1String("undone"))) {
            if (situation == QLatin1String("undone to none"))
                b.addCurves(1);
            // No refresh() follows, so the lock has to notice the document's change by itself. Two
            // curves leave one and Undo stays on; one curve leaves none, and Undo and Clear go
            // off.
            QVERIFY(b.document.undo());
        }
        if (situation.startsWith(QLatin1String("failed"))) {
            b.lock->hold(b.graphRun);
            // Offered while the run is still held, Clear comes on only with the release.
            b.lock->offerClear(true);
            b.lock->release(b.graphRun);
            if (situation.endsWith(QLatin1String("constructing")))
                b.lock->hold(b.graphRun);
            if (situation.endsWith(QLatin1String("aborted"))) {
                // A second run goes through its whole course, from hold through animation to the
                // final release, and the first run's offer must not come back at its end.
                b.lock->hold(b.graphRun);
                b.graphAnimating = true;
                b.lock->release(b.graphRun);
                b.graphAnimating = false;
                b.lock->release(b.graphRun);
            }
        }
        if (situation == QLatin1String("save offered"))
            b.lock->offerSave(true);
        // Both offers are made first, so that the clearing or the opening has something to take
        // back.
        if (situation == QLatin1String("cleared") || situation == QLatin1String("reopened")) {
            b.lock->offerSave(true);
            b.lock->offerClear(true);
        }
        if (situation == QLatin1String("cleared"))
            b.document.clear();
        if (situation == QLatin1String("reopened"))
            b.open();
        QCOMPARE(b.enabled(), expected);
    }

    // The Language group belongs to the options dialog, which may be made after the lock; the
    // lock finds it when it next decides.
    void findsALanguageGroupMadeLater()
    {
        // The bench lends its document and actions. Its own lock stays alive beside the second
        // one, but only the second is given the group made below.
        Bench b;
        b.open();
        QWidget *later = nullptr;
        RunLock::Controls controls;
        controls.undo = &b.undo;
        controls.redo = &b.redo;
        controls.clear = &b.clear;
        controls.save = &b.save;
        controls.saveAs = &b.saveAs;
        // Captured by reference, so the assignment further down reaches the lock.
        controls.languageGroup = [&later] { return later; };
        RunLock lock(b.document, controls);
        const int run = lock.addRun(RunLock::Reach::Portrait, nullptr, [] { return false; });
        // The group is still null at this point. The lock has to keep the hold in mind, because
        // refresh() must apply it to a widget that appears afterwards.
        lock.hold(run);
        QWidget group;
        later = &group;
        lock.refresh();
        QVERIFY(!group.isEnabled());
        lock.release(run);
        QVERIFY(group.isEnabled());
    }
};

VESPRAL_APP_TEST_MAIN(TestRunLock)
#include "tst_runlock.moc"

// Undo and Redo as commands: the command history on its own, then the document's constructions
// and Clear taken back and carried out again over any number of steps, and the one-step Redo of
// the last construction where nothing is undone.
#include "core/Document.h"
#include "core/project/UndoHistory.h"

#include <QSignalSpy>
#include <QtTest>
#include <cmath>

namespace {

// Appends "+name" when carried out and "-name" when undone.
class LoggedCommand : public UndoCommand
{
public:
    LoggedCommand(QStringList &log, QString name) : log_(log), name_(std::move(name)) {}
    void undo() override { log_ << QLatin1Char('-') + name_; }
    void redo() override { log_ << QLatin1Char('+') + name_; }

private:
    QStringList &log_;
    QString name_;
};

// Three columns of 30 values, tab-separated as a spreadsheet copies them.
QString table()
{
    QString text = QStringLiteral("wave\tramp\tsquare\n");
    for (int i = 0; i < 30; ++i)
        text += QStringLiteral("%1\t%2\t%3\n")
                    .arg(std::sin(0.4 * i), 0, 'g', 17)
                    .arg(2 * i - 11)
                    .arg(i * i);
    return text;
}

GraphChoice choice(std::int64_t column, Smoothing smoothing, bool derivative = false, int degree = 7)
{
    GraphChoice c;
    c.column = column;
    c.smoothing = smoothing;
    c.derivative = derivative;
    c.degree = degree;
    return c;
}

void construct(Document &doc, const GraphChoice &c, Document::Drawn drawn = Document::Drawn::AtOnce)
{
    QVERIFY(doc.constructGraph(c));
    doc.commitGraph(drawn);
}

// What the chart and the project keep of the Graph curves.
struct Standing
{
    QList<std::int64_t> columns;
    QList<int> smoothings;
    QList<int> degrees;
    QList<bool> derivatives;
    QStringList history;
    QList<QVector<double>> values;

    static Standing of(Document &doc)
    {
        Standing s;
        for (int slot = 0; slot < doc.curveCount(); ++slot) {
            const GraphChoice &c = doc.curve(slot)->choice;
            s.columns << c.column;
            s.smoothings << int(c.smoothing);
            s.degrees << c.degree;
            s.derivatives << c.derivative;
            QVector<double> keys;
            QVector<double> values;
            doc.recompute(slot)->source.appendTo(keys, values);
            s.values << values;
        }
        s.history = doc.state().History;
        return s;
    }
    bool operator==(const Standing &) const = default;
};

void open(Document &doc)
{
    doc.adopt(Document::pastedTable(table()));
}

} // namespace

class TestUndoHistory : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void commandsGoBackAndForth()
    {
        QStringList log;
        UndoHistory history;
        QSignalSpy undoable(&history, &UndoHistory::canUndoChanged);
        QSignalSpy redoable(&history, &UndoHistory::canRedoChanged);
        for (const char *name : {"a", "b", "c"})
            history.push(std::make_unique<LoggedCommand>(log, QString::fromLatin1(name)));
        QVERIFY(log.isEmpty()); // pushed commands have been carried out already
        history.undo();
        history.undo();
        history.redo();
        QCOMPARE(log, QStringList({"-c", "-b", "+b"}));
        QCOMPARE(history.index(), std::size_t(2));
        QVERIFY(history.canRedo());

        // A new command forgets the one undone.
        history.push(std::make_unique<LoggedCommand>(log, QStringLiteral("d")));
        QVERIFY(!history.canRedo());
        QCOMPARE(history.count(), std::size_t(3));
        history.undo();
        history.undo();
        history.undo();
        history.undo(); // nothing left: no call
        QCOMPARE(log.mid(3), QStringList({"-d", "-b", "-a"}));
        QVERIFY(!history.canUndo());
        QCOMPARE(undoable.size(), 2); // became possible once, impossible once
        QCOMPARE(redoable.size(), 3); // after the first undo, at the push, after the last undos
        history.clear();
        QVERIFY(!history.canRedo());
        QCOMPARE(redoable.size(), 4);
    }

    void constructionsUndoneAndRedoneOverManySteps()
    {
        Document doc;
        open(doc);
        const QList<GraphChoice> choices{choice(0, Smoothing::None), choice(1, Smoothing::LeastSquares, true, 3),
                                         choice(2, Smoothing::Spline), choice(0, Smoothing::LeastSquares, false, 9)};
        QList<Standing> after{Standing::of(doc)};
        for (const GraphChoice &c : choices) {
            construct(doc, c);
            after << Standing::of(doc);
        }
        QCOMPARE(after.last().history,
                 QStringList({"0", "1", "0", "7", "1", "2", "1", "3", "2", "3", "0", "7", "0", "2", "0", "9"}));

        for (int step = choices.size() - 1; step >= 0; --step) {
            QVERIFY(doc.canUndo());
            const HistoryChange change = doc.undo();
            QCOMPARE(change.kind, HistoryChange::Kind::CurveRemoved);
            QCOMPARE(change.slot, step);
            QVERIFY(Standing::of(doc) == after[step]);
            QVERIFY(doc.canRedo());
        }
        QVERIFY(!doc.canUndo());
        QVERIFY(!doc.undo());

        for (int step = 0; step < choices.size(); ++step) {
            QCOMPARE(doc.nextRedo(), Document::RedoStep::Construction);
            QCOMPARE(doc.redoChoice().column, choices[step].column);
            const HistoryChange change = doc.redo();
            QCOMPARE(change.kind, HistoryChange::Kind::CurveAdded);
            QCOMPARE(change.slot, step);
            QVERIFY(change.drawing);
            QVERIFY(Standing::of(doc) == after[step + 1]);
            // The Redo memory follows the construction carried out again.
            QCOMPARE(doc.state().RedoColumn, choices[step].column);
        }
        QVERIFY(!doc.canRedo());
        QCOMPARE(doc.nextRedo(), Document::RedoStep::Nothing);
        QVERIFY(!doc.redo());
        QCOMPARE(doc.curveCount(), int(choices.size()));
    }

    void clearIsTakenBack()
    {
        Document doc;
        open(doc);
        construct(doc, choice(1, Smoothing::Spline, true));
        construct(doc, choice(2, Smoothing::LeastSquares, false, 2));
        const Standing before = Standing::of(doc);
        doc.setModified(false);

        doc.clear();
        QCOMPARE(doc.curveCount(), 0);
        QVERIFY(doc.state().History.isEmpty());
        QVERIFY(doc.canUndo());
        QVERIFY(!doc.canRedo());

        HistoryChange change = doc.undo();
        QCOMPARE(change.kind, HistoryChange::Kind::CurvesRestored);
        QVERIFY(Standing::of(doc) == before);
        QVERIFY(doc.isModified());
        QCOMPARE(doc.nextRedo(), Document::RedoStep::Clear);

        change = doc.redo();
        QCOMPARE(change.kind, HistoryChange::Kind::CurvesCleared);
        QCOMPARE(doc.curveCount(), 0);
        // Undo goes on past the Clear into the constructions before it.
        doc.undo();
        doc.undo();
        QCOMPARE(doc.curveCount(), 1);
        QCOMPARE(doc.state().History, before.history.mid(0, 4));
        doc.undo();
        QVERIFY(!doc.canUndo());

        // A Clear with no curve standing is nothing to take back.
        Document empty;
        open(empty);
        empty.clear();
        QVERIFY(!empty.canUndo());
    }

    // Where nothing is undone, Redo constructs the last construction once more, as after one step.
    void redoRepeatsTheLastConstruction_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<std::int64_t>("repeated");
        QTest::newRow("drawn at once: not offered") << "at once" << false << std::int64_t(-1);
        QTest::newRow("animated to its end") << "animated" << true << std::int64_t(1);
        QTest::newRow("aborted") << "aborted" << true << std::int64_t(2);
        QTest::newRow("constructed after an undo") << "after undo" << true << std::int64_t(2);
    }

    void redoRepeatsTheLastConstruction()
    {
        QFETCH(QString, route);
        QFETCH(bool, offered);
        QFETCH(std::int64_t, repeated);
        Document doc;
        open(doc);
        construct(doc, choice(0, Smoothing::None));
        if (route == QLatin1String("at once")) {
            construct(doc, choice(1, Smoothing::None));
        } else if (route == QLatin1String("animated")) {
            construct(doc, choice(1, Smoothing::LeastSquares, false, 4), Document::Drawn::Animated);
        } else if (route == QLatin1String("aborted")) {
            QVERIFY(doc.constructGraph(choice(2, Smoothing::Spline)));
            QVERIFY(!doc.canRedo()); // not during the run
            // Nothing is taken back under the running curve's record.
            QVERIFY(!doc.undo());
            QCOMPARE(doc.curveCount(), 1);
            QCOMPARE(doc.state().History.size(), 8);
            doc.abandonGraph();
        } else {
            construct(doc, choice(1, Smoothing::None));
            doc.undo();
            construct(doc, choice(2, Smoothing::None));
        }
        QCOMPARE(doc.canRedo(), offered);
        const int curves = doc.curveCount();
        const QStringList history = doc.state().History;
        const HistoryChange change = doc.redo();
        if (!offered) {
            QVERIFY(!change);
            QCOMPARE(doc.curveCount(), curves);
            return;
        }
        QCOMPARE(change.kind, HistoryChange::Kind::CurveAdded);
        QCOMPARE(change.slot, curves);
        QCOMPARE(doc.curve(curves)->choice.column, repeated);
        QCOMPARE(doc.state().History.mid(0, history.size()), history);
        QCOMPARE(doc.state().History.size(), history.size() + 4);
        QVERIFY(!doc.canRedo());
        // The repeated curve is a command like any other: every standing curve is one Undo.
        int undos = 0;
        for (; doc.canUndo() && undos < 10; ++undos)
            doc.undo();
        QCOMPARE(undos, curves + 1);
        QCOMPARE(doc.curveCount(), 0);
    }

    // One Undo and one Redo after an animated curve: the curve is back and Redo is spent, as the
    // one-level Redo left it.
    void redoAfterOneUndoIsSpent()
    {
        Document doc;
        open(doc);
        construct(doc, choice(1, Smoothing::Spline), Document::Drawn::Animated);
        QVERIFY(doc.canRedo());
        doc.undo();
        QCOMPARE(doc.redo().kind, HistoryChange::Kind::CurveAdded);
        QCOMPARE(doc.curveCount(), 1);
        QVERIFY(!doc.canRedo());
        QVERIFY(!doc.redo());
        QCOMPARE(doc.curveCount(), 1);
    }

    void sixCurvesAndOpeningEndTheOffer()
    {
        Document doc;
        open(doc);
        for (int i = 0; i < 5; ++i)
            construct(doc, choice(i % 3, Smoothing::None));
        construct(doc, choice(1, Smoothing::None), Document::Drawn::Animated);
        QVERIFY(!doc.canRedo()); // six stand: no slot for another
        QVERIFY(!doc.redo());
        QCOMPARE(doc.curveCount(), 6);

        QSignalSpy undoable(&doc, &Document::canUndoChanged);
        QSignalSpy redoable(&doc, &Document::canRedoChanged);
        doc.undo();
        QCOMPARE(redoable.size(), 1);
        open(doc);
        QVERIFY(!doc.canUndo());
        QVERIFY(!doc.canRedo());
        QCOMPARE(undoable.size(), 1);
        QCOMPARE(redoable.size(), 2);
        QCOMPARE(undoable.last().at(0).toBool(), false);
    }
};

QTEST_GUILESS_MAIN(TestUndoHistory)
#include "tst_undohistory.moc"

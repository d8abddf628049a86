/*
 * Checks how a project file is built, read back and replayed into the main window. Small text
 * helpers spell out the 31 reserved lines between the two header lines and the cells, and the
 * tests feed such files to the decoder or to a real window. Workbench drives the window through
 * its dialogs and controls, and Shown copies what the charts and the state hold, so a saved window
 * can be compared with a reopened one. The tests share one data base file, written once before
 * they run, and the default locale is reset before each of them. Further tests force failed saves
 * and cover the questions asked before a file is replaced.
 */
#include "AppTestMain.h"
#include "ChartPoints.h"
#include "TestSupport.h"

#include "app/Main.h"
#include "app/UpDown.h"
#include "core/data/CellStore.h"
#include "app/StringGrid.h"
#include "core/base/TextFileDecoding.h"
#include "core/project/AtomicFile.h"
#include "core/project/ProjectLines.h"
#include "core/project/ReplayPlan.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QMessageBox>
#include <QLineEdit>
#include <QTimer>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <memory>
#include <sys/resource.h>

namespace {

// A negative first line marks a record as free, so a run of "-1" stands for slots and portraits
// that were not built.
QStringList freeLines(int count) { return QStringList(count, QStringLiteral("-1")); }

// Reserved lines 2..32 from the words of a compact text: "0 1 0 7 | ..." (bars are ignored),
// the rest "-1".
QStringList reserved(const QString &words)
{
    // At most 31 words fit, since the filler count is 31 less the words given. "0 1 0 7" gives 4
    // words and 27 fillers.
    QStringList lines;
    for (const QString &word : words.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (word != QLatin1String("|"))
            lines << word;
    return lines + freeLines(31 - int(lines.size()));
}

// Reserved lines with the given Graph slots, phase and pseudo-phase lines.
QStringList reservedLayout(const QString &graph, const QString &phase, const QString &pseudo)
{
    // The 31 lines split into 24 + 3 + 4: six Graph slots of four lines (2 to 25), the phase
    // portrait (26 to 28) and the pseudo-phase portrait (29 to 32). Each part is padded with "-1"
    // first and then cut to its length, so a short text such as "-1" still fills its part.
    QStringList lines = reserved(graph).mid(0, 24);
    const QStringList p = reserved(phase);
    const QStringList q = reserved(pseudo);
    return lines + p.mid(0, 3) + q.mid(0, 4);
}

// The two header lines come before the reserved ones, so reservedLines must hold exactly 31
// entries for the cells to start at index 33.
QStringList projectLines(const QStringList &reservedLines, const QStringList &cells)
{
    return QStringList{QStringLiteral("2"), QStringLiteral("4")} + reservedLines + cells;
}

// Each column is a title and six values, seven rows in all. The Cyrillic title exercises the UTF-8
// encoding, and the fractions in Time and Flow exercise the decimal point under another locale.
const QList<QStringList> columns = {
    {"Time", "0", "0.5", "1", "1.5", "2", "2.5"},
    {"Давление", "3", "1", "4", "1", "5", "9"},
    {"Flow", "-1", "0.25", "2", "-0.75", "1", "0"},
};

// What the three charts show, and the state a project rebuilds.
struct Shown
{
    // Four entries per Graph curve: column, smoothing code, derivative flag and degree. "2 2 1 4"
    // is column 2, least squares, with derivative, degree 4.
    QStringList history;
    int seriesCount = 0;
    QStringList titles;
    QList<QVector<QPointF>> curves;
    QString phaseTitle, pseudoTitle;
    QVector<QPointF> phase, pseudo;
    bool phaseBuilt = false, pseudoBuilt = false;
    QList<qint64> phaseRecord, pseudoRecord;
    QList<qint64> redo;

    // Copies everything by value, so the result can still be compared after the window it was
    // taken from is destroyed.
    static Shown of(const TForm1 &w)
    {
        Shown s;
        s.history = w.State.History;
        s.seriesCount = w.State.SeriesCount;
        // All six slots are read, used or not, so a curve left behind in a free slot shows up as a
        // difference too.
        for (int slot = 0; slot < 6; ++slot) {
            s.titles << w.graphSeries(slot)->name();
            s.curves << chartPoints(w.graphSeries(slot));
        }
        s.phaseTitle = w.Series6->name();
        s.pseudoTitle = w.LineSeries1->name();
        s.phase = chartPoints(w.Series6);
        s.pseudo = chartPoints(w.LineSeries1);
        s.phaseBuilt = w.State.PhaseBuilt;
        s.pseudoBuilt = w.State.PseudoPhaseBuilt;
        // The record is copied only for a portrait that was built. Otherwise it stays empty, and
        // leftover values in the state of an unbuilt portrait cannot make two windows differ.
        if (s.phaseBuilt)
            s.phaseRecord = {w.State.PhaseColumn, w.State.PhaseSmoothing, w.State.PhaseDegree};
        if (s.pseudoBuilt)
            s.pseudoRecord = {w.State.PseudoColumnX, w.State.PseudoColumnY, w.State.PseudoSmoothing,
                              w.State.PseudoDegree};
        s.redo = {w.State.RedoColumn, w.State.RedoDegree, w.State.RedoSmoothing, w.State.LastDerivative};
        return s;
    }
};

// A main window worked as a user does: through the dialogs and the tabs' controls.
class Workbench
{
public:
    // Each bench owns a fresh main window and destroys it with itself, so a second bench shares no
    // window state with the first.
    Workbench() : w(std::make_unique<TForm1>()) {}

    void openDataBase(const QString &path)
    {
        // The answer is prepared before the action runs, because the dialog opens inside the
        // action and the call does not come back until it is closed.
        answerNextFileDialog(path, 1);
        runGuarded([this] { w->OpenActionExecute(); });
    }
    void openProject(const QString &path)
    {
        answerNextFileDialog(path);
        runGuarded([this] { w->OpenProjectActionExecute(); });
    }
    void saveAs(const QString &path)
    {
        answerNextFileDialog(path);
        runGuarded([this] { w->SaveProjectasActionExecute(); });
    }

    // One construction in words: "G <column> No|LSM <degree>|Spline [d]" on the Graph tab,
    // "P <column> LSM <degree>|Spline" on the phase tab, "Q <x> <y> LSM <degree>|Spline".
    void build(const QString &construction)
    {
        // The words are taken by position and are not checked, so a misspelt construction gives a
        // wrong choice rather than an error. In "G 1 LSM 3 d" the column is word 1, the degree 3
        // is the word after LSM, and the last word asks for the derivative.
        const QStringList word = construction.split(QLatin1Char(' '));
        const bool lsm = word.contains(QStringLiteral("LSM"));
        const int degree = lsm ? word.at(word.indexOf(QStringLiteral("LSM")) + 1).toInt() : 0;
        if (word[0] == QLatin1String("G")) {
            w->ComboBox1->setCurrentIndex(word[1].toInt());
            (lsm ? w->RadioButton1 : word[2] == QLatin1String("Spline") ? w->RadioButton2 : w->RadioButton3)
                ->setChecked(true);
            // The degree is touched for least squares alone. Other constructions leave the control
            // as it was, and the old degree is still written to their record: after "G 0 LSM 2",
            // "G 1 No" is saved as "1 1 0 2". The handler is called by hand because no mouse press
            // takes place.
            if (lsm) {
                w->UpDown2->setPosition(degree);
                w->UpDown2MouseDown();
            }
            // Set for every curve, on or off, so a derivative asked for by one construction does
            // not carry over to the next.
            w->CheckBox5->setChecked(word.last() == QLatin1String("d"));
            w->consGraphClick();
        } else if (word[0] == QLatin1String("P")) {
            // The portraits offer no choice without smoothing: whatever is not LSM is built as a
            // spline.
            w->ComboBox2->setCurrentIndex(word[1].toInt());
            (lsm ? w->RadioButton4 : w->RadioButton5)->setChecked(true);
            if (lsm) {
                w->UpDown3->setPosition(degree);
                w->UpDown3MouseDown();
            }
            w->Button5Click();
        } else {
            w->ComboBox3->setCurrentIndex(word[1].toInt());
            w->ComboBox4->setCurrentIndex(word[2].toInt());
            (lsm ? w->RadioButton6 : w->RadioButton7)->setChecked(true);
            if (lsm) {
                w->UpDown1->setPosition(degree);
                w->UpDown1MouseDown();
            }
            w->Button6Click();
        }
    }

    std::unique_ptr<TForm1> w;
};

// QCOMPARE returns from this helper alone when it fails: the test is marked as failed, but the
// caller goes on to its next line. The history comes first, so a wrongly replayed record is
// reported before the curves that differ because of it.
void compareShown(const Shown &actual, const Shown &expected)
{
    QCOMPARE(actual.history, expected.history);
    QCOMPARE(actual.seriesCount, expected.seriesCount);
    QCOMPARE(actual.titles, expected.titles);
    QCOMPARE(actual.curves, expected.curves);
    QCOMPARE(actual.phaseBuilt, expected.phaseBuilt);
    QCOMPARE(actual.phaseRecord, expected.phaseRecord);
    QCOMPARE(actual.phaseTitle, expected.phaseTitle);
    QCOMPARE(actual.phase, expected.phase);
    QCOMPARE(actual.pseudoBuilt, expected.pseudoBuilt);
    QCOMPARE(actual.pseudoRecord, expected.pseudoRecord);
    QCOMPARE(actual.pseudoTitle, expected.pseudoTitle);
    QCOMPARE(actual.pseudo, expected.pseudo);
    QCOMPARE(actual.redo, expected.redo);
}

QString smoothingName(Smoothing smoothing)
{
    switch (smoothing) {
    case Smoothing::None: return QStringLiteral("none");
    case Smoothing::LeastSquares: return QStringLiteral("LSM");
    case Smoothing::Spline: return QStringLiteral("spline");
    }
    // Reached only by a value outside the enumerators. Without a default case the compiler can
    // warn when a new enumerator is not handled above.
    return {};
}

// Turns a plan into one line of text, so a test row can state the expected steps in order and a
// mismatch can be read directly in the output.
QString describe(const ReplayPlan &plan)
{
    QStringList parts;
    for (const ReplayStep &step : plan.steps) {
        // A step with a problem shows the problem alone, since its other fields describe nothing
        // to be built.
        if (!step.problem.isEmpty()) {
            parts << QStringLiteral("problem: ") + step.problem;
            continue;
        }
        // The degree is printed only when the decoder read one, so a row also proves that the
        // degree of a spline or of an unsmoothed curve was left alone.
        const QString degree = step.hasDegree ? QStringLiteral(" degree %1").arg(step.degree) : QString();
        switch (step.kind) {
        case ReplayStep::Kind::Graph:
            parts << QStringLiteral("G%1 column %2 %3%4%5")
                         .arg(step.slot)
                         .arg(step.column)
                         .arg(smoothingName(step.smoothing))
                         .arg(step.derivative ? QStringLiteral(" d") : QString(), degree);
            break;
        case ReplayStep::Kind::Phase:
            parts << QStringLiteral("P column %1 %2%3").arg(step.column).arg(smoothingName(step.smoothing)).arg(degree);
            break;
        case ReplayStep::Kind::NoPhase: parts << QStringLiteral("no P"); break;
        case ReplayStep::Kind::PseudoPhase:
            parts << QStringLiteral("Q columns %1 %2 %3%4")
                         .arg(step.column)
                         .arg(step.columnY)
                         .arg(smoothingName(step.smoothing))
                         .arg(degree);
            break;
        case ReplayStep::Kind::NoPseudoPhase: parts << QStringLiteral("no Q"); break;
        }
    }
    // The failure comes after the steps decoded before it: these stay in the plan and are not
    // thrown away.
    if (!plan.failure.isEmpty())
        parts << QStringLiteral("failure: ") + plan.failure;
    return parts.join(QStringLiteral("; "));
}

} // namespace

// The class is declared in a .cpp file, so the moc output for Q_OBJECT has to be included at the
// end of this file.
class TestProjectFile : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    // Written once in initTestCase and then read by the tests as their common table. A test that
    // needs another layout writes a file of its own, so the tests do not depend on their order.
    QString dataBase_;

private Q_SLOTS:
    void initTestCase()
    {
        dataBase_ = dir_.filePath(QStringLiteral("base.vdb"));
        writeLinesFile(dataBase_, dataBaseLines(columns));
    }
    // Runs before each test function and data row. It undoes the German default locale set by the
    // last test, which would otherwise stay for the whole process.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // ---- The reserved lines decoded into the constructions to run ----

    void replayPlan_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("plan");
        const QStringList cells{"a", "1", "b", "2"};
        // An empty portrait record still yields a step of its own, "no P" or "no Q", so replaying
        // it can be told apart from stopping early.
        QTest::newRow("data base without constructions") << projectLines(reserved(""), cells) << "no P; no Q";
        // The smoothing codes differ by record. A Graph slot uses 1 for none, 2 for least squares
        // and 3 for spline; a portrait uses 1 for least squares and 2 for spline. So "1 2 1 5" is
        // a least-squares curve of degree 5, while "1 1 4" is a least-squares portrait of degree
        // 4.
        QTest::newRow("each kind of record")
            << projectLines(reservedLayout("0 1 0 7 | 1 2 1 5 | 1 3 1 5", "1 1 4", "0 1 2 7"), cells)
            << "G0 column 0 none; G1 column 1 LSM d degree 5; G2 column 1 spline d; P column 1 LSM degree "
               "4; Q columns 0 1 spline";
        // The third slot holds a valid record, but it is not reached, because reading stops at the
        // free second slot and goes on with the portraits.
        QTest::newRow("a free slot ends the Graph records")
            << projectLines(reserved("0 1 0 7 | -1 -1 -1 -1 | 1 1 0 7"), cells) << "G0 column 0 none; no P; no Q";
        // A data base file's other reserved lines are never read once 2, 26 and 29 are negative.
        QTest::newRow("only lines 2, 26 and 29 are read")
            << projectLines(reservedLayout("-1 x", "-7 x x", "-1 x x x"), cells) << "no P; no Q";
        // The "x" words are no integers and would end the replay if they were read. The portraits
        // skip their degree in the same way, as "0 2 x" shows.
        QTest::newRow("degree not read without least squares")
            << projectLines(reservedLayout("0 3 0 x | 1 1 x x", "0 2 x", "-1"), cells)
            << "G0 column 0 spline; G1 column 1 none; P column 0 spline; no Q";
        // The pseudo-phase record needs both columns. With X = 1 and Y = -1 the rest of the record
        // is not read, so its "x" words do no harm.
        QTest::newRow("a negative Y column: no pseudo-phase portrait")
            << projectLines(reservedLayout("", "-1", "1 -1 x x"), cells) << "no P; no Q";
        // Columns count from 0, so column 2 is already out of range in a table of two. A value out
        // of range spoils its own construction and reading goes on. The fifth record keeps its
        // place in the file and is planned as G4, whatever happened to the four before it.
        QTest::newRow("values out of range are problems of their construction")
            << projectLines(reservedLayout("2 1 0 7 | 0 4 0 7 | 0 2 0 11 | 1 2 0 0 | 1 1 0 7", "0 3 7", "0 5 1 4"),
                            cells)
            << "problem: Graph curve 1 of the project: column 2 does not exist; the data base has 2 columns.; "
               "problem: Graph curve 2 of the project: the smoothing code 4 is unknown.; "
               "problem: Graph curve 3 of the project: the degree 11 is not between 1 and 10.; "
               "problem: Graph curve 4 of the project: the degree 0 is not between 1 and 10.; "
               "G4 column 1 none; "
               "problem: The phase portrait of the project: the smoothing code 3 is unknown.; "
               "problem: The pseudo-phase portrait of the project: column 5 does not exist; the data base has 2 "
               "columns.";
        // Unlike a number out of range, a word that is no integer stops the decoding at once, so
        // neither "no P" nor "no Q" follows.
        QTest::newRow("a text ends the replay where it is read")
            << projectLines(reserved("0 1 0 7 | 1 2 one 5"), cells)
            << "G0 column 0 none; failure: 'one' is not a valid integer value";
        QTest::newRow("a short file ends the replay at the missing line")
            << QStringList{"2", "4", "0", "1", "0", "7", "-1"} + freeLines(18) << "G0 column 0 none; failure: List "
                                                                                  "index out of bounds (26)";
        QTest::newRow("six slots, then the portraits")
            << projectLines(reservedLayout("0 1 0 7 | 0 1 0 7 | 0 1 0 7 | 0 1 0 7 | 0 1 0 7 | 1 3 0 7", "-1", "1 1 1 10"),
                            cells)
            << "G0 column 0 none; G1 column 0 none; G2 column 0 none; G3 column 0 none; G4 column 0 none; "
               "G5 column 1 spline; no P; Q columns 1 1 LSM degree 10";
    }
    void replayPlan()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, plan);
        // The column count is passed apart from the lines, and it is the limit used in the range
        // checks.
        QCOMPARE(describe(decodeReplayPlan(lines, 2)), plan);
    }

    void onlyDeclaredNonEmptyCellsAreWritten()
    {
        // The cells go out column by column, and a skipped cell leaves no gap: "a", "2", "b"
        // follow one another, though "2" was in row 2.
        CellStore cells;
        cells.setCell(0, 0, "a");
        cells.setCell(0, 2, "2"); // row 1 empty: left out
        cells.setCell(0, 5, "beyond the rows");
        cells.setCell(1, 0, "b");
        cells.setCell(2, 0, "beyond the columns");
        ProjectSettings settings;
        settings.colCount = 2;
        settings.rowCount = 3;
        // A history line that is empty ends the records.
        settings.history = QStringList{"1", "1", "0", "7", "", "3", "0", "7"};
        // Four history lines and 27 fillers make up the 31 reserved lines. The record after the
        // empty history line is dropped, although its own values are there, and the portraits stay
        // free because none was set.
        const QStringList expected = QStringList{"2", "3", "1", "1", "0", "7"} + freeLines(27) + QStringList{"a", "2", "b"};
        QCOMPARE(buildProjectLines(settings, cells), expected);
    }

    // ---- Save and open through the window ----

    void roundTrip_data()
    {
        QTest::addColumn<QStringList>("constructions");
        QTest::addColumn<QStringList>("expectedReserved");
        // Left empty when the bytes need no check of their own; the test then compares the decoded
        // lines only.
        QTest::addColumn<QByteArray>("exactFile");

        QTest::newRow("data base without constructions") << QStringList{} << reserved("") << QByteArray();
        // The header is 3 columns by 7 rows, the title row included. Three curves take 12 reserved
        // lines and leave 31 - 12 = 19 free. The third curve is a spline, yet its degree line
        // holds 3, left over from the curve before it.
        const QByteArray threeCurves = "3\r\n7\r\n"
                                       "0\r\n1\r\n0\r\n7\r\n"
                                       "1\r\n2\r\n1\r\n3\r\n"
                                       "2\r\n3\r\n0\r\n3\r\n" +
                                       QByteArray("-1\r\n").repeated(19) +
                                       "Time\r\n0\r\n0.5\r\n1\r\n1.5\r\n2\r\n2.5\r\n" +
                                       QStringLiteral("Давление").toUtf8() +
                                       "\r\n3\r\n1\r\n4\r\n1\r\n5\r\n9\r\n"
                                       "Flow\r\n-1\r\n0.25\r\n2\r\n-0.75\r\n1\r\n0\r\n";
        QTest::newRow("three Graph curves") << QStringList{"G 0 No", "G 1 LSM 3 d", "G 2 Spline"}
                                            << reserved("0 1 0 7 | 1 2 1 3 | 2 3 0 3") << threeCurves;
        QTest::newRow("a phase portrait alone")
            << QStringList{"P 2 LSM 4"} << reservedLayout("", "2 1 4", "-1") << QByteArray();
        // The 7 at the end is the degree the control held without being touched. It is saved even
        // though a spline makes no use of it.
        QTest::newRow("a spline pseudo-phase portrait")
            << QStringList{"G 1 No", "Q 0 2 Spline"} << reservedLayout("1 1 0 7", "-1", "0 2 2 7") << QByteArray();
        // Fills all six slots. The fifth curve, "G 1 No", is saved with degree 2 from the fourth,
        // while "P 1 Spline" keeps 7: the phase tab has its own degree control, which the Graph
        // tab's degrees do not change.
        QTest::newRow("six curves and both portraits")
            << QStringList{"G 0 No", "G 1 No", "G 2 Spline d", "G 0 LSM 2", "G 1 No", "G 2 LSM 5 d", "P 1 Spline",
                           "Q 2 1 LSM 3"}
            << reservedLayout("0 1 0 7 | 1 1 0 7 | 2 3 1 7 | 0 2 0 2 | 1 1 0 2 | 2 2 1 5", "1 2 7", "2 1 1 3")
            << QByteArray();
    }
    void roundTrip()
    {
        QFETCH(QStringList, constructions);
        QFETCH(QStringList, expectedReserved);
        QFETCH(QByteArray, exactFile);
        MessageRecorder messages;
        const QString path = dir_.filePath(QStringLiteral("work.vpr"));
        QFile::remove(path); // each row saves a new project

        // Declared outside the block so that it outlives the first window, which is gone before
        // the project is opened again. The reopened window can then get its contents from the file
        // alone.
        Shown built;
        {
            Workbench bench;
            bench.openDataBase(dataBase_);
            for (const QString &construction : constructions)
                bench.build(construction);
            bench.saveAs(path);
            QCOMPARE(bench.w->State.ProjectFileName, path);
            built = Shown::of(*bench.w);
        }

        const QByteArray bytes = TextFile::readBytes(path);
        // The file must be UTF-8 without a byte order mark, and its last line must end in CR LF
        // like the others.
        QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
        QVERIFY(bytes.endsWith("\r\n"));
        const QStringList lines = TextFile::decodeLines(bytes);
        // Two header lines and 31 reserved ones put the first cell at index 33.
        QCOMPARE(lines.mid(2, 31), expectedReserved);
        QCOMPARE(lines.mid(33), QStringList(columns[0] + columns[1] + columns[2]));
        if (!exactFile.isEmpty())
            QCOMPARE(bytes, exactFile);

        Workbench reopened;
        reopened.openProject(path);
        QCOMPARE(messages.shown.size(), 0);
        compareShown(Shown::of(*reopened.w), built);
        TForm1 &w = *reopened.w;
        QCOMPARE(w.State.ProjectFileName, path);
        QCOMPARE(w.windowTitle(), TForm1::startCaption() + QStringLiteral(" - work.vpr"));
        // A new curve can be built only while one of the six slots is free, so the button is off
        // after the row with six curves.
        QCOMPARE(w.consGraph->isEnabled(), built.seriesCount < 6);
        QVERIFY(w.Button5->isEnabled() && w.Button6->isEnabled());
        // Nothing has been undone yet, so Redo is off, although the replay has filled in the
        // values that Redo would use.
        QVERIFY(!w.RedoAction->isEnabled());
        QCOMPARE(w.UndoAction->isEnabled(), built.seriesCount > 0);
        QVERIFY(w.SaveProjectasAction->isEnabled());
        // A project that has just been opened has nothing to save, while saving under another name
        // stays possible.
        QVERIFY(!w.SaveProjectAction->isEnabled());
        QVERIFY(!w.CheckBox1->isChecked() && !w.CheckBox2->isChecked() && !w.CheckBox3->isChecked());
        QVERIFY(w.State.DbLines.isEmpty());
    }

    void openingReplacesTheWorkOnTheCharts()
    {
        // Opening over loaded work: old cells, curves, history and portraits go first.
        MessageRecorder messages;
        const QString small = dir_.filePath(QStringLiteral("small.vpr"));
        writeLinesFile(small, QStringList{"1", "3"} + reserved("0 1 0 7") + QStringList{"x", "1", "2"});
        Workbench bench;
        bench.openDataBase(dataBase_);
        // Two curves and both portraits are on the charts first, so each kind of leftover would be
        // noticed after the smaller project is opened.
        for (const char *c : {"G 0 No", "G 1 No", "P 1 LSM 3", "Q 0 1 Spline"})
            bench.build(QString::fromLatin1(c));
        bench.openProject(small);
        TForm1 &w = *bench.w;
        QCOMPARE(w.State.SeriesCount, 1);
        QCOMPARE(w.State.History, QStringList({"0", "1", "0", "7"}));
        QCOMPARE(w.Series1->name(), QStringLiteral("x"));
        QCOMPARE(w.Series7->dataCount(), 0);
        QVERIFY(!w.State.PhaseBuilt && !w.State.PseudoPhaseBuilt);
        QCOMPARE(w.Series6->dataCount(), 0);
        QCOMPARE(w.LineSeries1->dataCount(), 0);
        // The old table had a title in this cell. The new one has a single column, so the cell
        // must come back empty.
        QCOMPARE(w.StringGrid1->cell(1, 0), QString());
        QCOMPARE(w.ComboBox1->count(), 1);
        QCOMPARE(messages.shown.size(), 0);
    }

    void dataBaseFileOpensAsAProject()
    {
        MessageRecorder messages;
        Workbench bench;
        bench.openProject(dataBase_);
        TForm1 &w = *bench.w;
        QCOMPARE(w.State.DbColCount, std::int64_t(3));
        QCOMPARE(w.StringGrid1->cell(1, 6), QStringLiteral("9"));
        QCOMPARE(w.State.SeriesCount, 0);
        QVERIFY(w.State.History.isEmpty());
        QVERIFY(w.consGraph->isEnabled());
        // No construction picked these columns: the portrait tabs select the second column by
        // themselves when the table has one.
        QCOMPARE(w.ComboBox2->currentIndex(), 1);
        QCOMPARE(w.ComboBox3->currentIndex(), 1);
        QCOMPARE(w.State.ProjectFileName, dataBase_);
        QCOMPARE(messages.shown.size(), 0);
    }

    void badRecordsAreReportedAndTheRestReplayed()
    {
        MessageRecorder messages;
        const QString path = dir_.filePath(QStringLiteral("edited.vpr"));
        QStringList lines = dataBaseLines(columns);
        const QStringList settings = reservedLayout("0 1 0 7 | 9 1 0 7 | 1 2 0 99 | 2 1 0 7 | 1 2 x 5", "1 2 7", "0 0 1 4");
        for (int i = 0; i < 31; ++i)
            lines[2 + i] = settings[i];
        writeLinesFile(path, lines);

        Workbench bench;
        bench.openProject(path);
        TForm1 &w = *bench.w;
        // Curves 2 and 3 are reported and skipped, curve 4 goes on into the next slot, curve 5's
        // derivative line is not an integer: the replay stops there with the portraits unbuilt.
        QCOMPARE(w.State.SeriesCount, 2);
        // The history closes up over the skipped records, so it no longer matches the slots of the
        // file: the file's fourth curve is now the second record.
        QCOMPARE(w.State.History, QStringList({"0", "1", "0", "7", "2", "1", "0", "7"}));
        QCOMPARE(messages.shown.size(), 3);
        QVERIFY(messages.shown[0].second.contains(QStringLiteral("column 9 does not exist")));
        QVERIFY(messages.shown[1].second.contains(QStringLiteral("the degree 99")));
        QCOMPARE(messages.shown[2].second, QStringLiteral("'x' is not a valid integer value"));
        QVERIFY(!w.State.PhaseBuilt);
        // The handler ended at the failure: the caption and the path stay as they were.
        QCOMPARE(w.windowTitle(), TForm1::startCaption());
        QVERIFY(w.State.ProjectFileName.isEmpty());
    }

    void redoAfterOpeningRepeatsTheLastReplayedCurve()
    {
        MessageRecorder messages;
        const QString path = dir_.filePath(QStringLiteral("redo.vpr"));
        QStringList lines = dataBaseLines(columns);
        const QStringList settings = reserved("0 1 0 7 | 2 2 1 4");
        for (int i = 0; i < 31; ++i)
            lines[2 + i] = settings[i];
        writeLinesFile(path, lines);
        Workbench bench;
        bench.openProject(path);
        TForm1 &w = *bench.w;
        QCOMPARE(w.State.RedoColumn, std::int64_t(2));
        QCOMPARE(w.State.RedoDegree, 4);
        // The state counts smoothing from 0, one less than the code in the file: least squares is
        // 1 here and 2 in the record.
        QCOMPARE(w.State.RedoSmoothing, 1);
        QVERIFY(w.State.LastDerivative);
        QVERIFY(!w.RedoAction->isEnabled());
        w.UndoActionExecute();
        // The controls are set to another column and to no smoothing on purpose. Redo must repeat
        // the undone curve from its own record, not from what the tab shows.
        w.ComboBox1->setCurrentIndex(0);
        w.RadioButton3->setChecked(true);
        w.RedoActionExecute();
        QCOMPARE(w.State.History, QStringList({"0", "1", "0", "7", "2", "2", "1", "4"}));
    }

    void saveProjectAsksForANameFirst()
    {
        MessageRecorder messages;
        const QString path = dir_.filePath(QStringLiteral("first.vpr"));
        Workbench bench;
        bench.openDataBase(dataBase_);
        bench.build(QStringLiteral("G 1 No"));
        QVERIFY(bench.w->SaveProjectAction->isEnabled());
        cancelNextFileDialog();
        bench.w->SaveProjectActionExecute();
        // The action goes off even though the dialog was cancelled. The next save therefore calls
        // the handler directly, which works whether the action is enabled or not.
        QVERIFY(!bench.w->SaveProjectAction->isEnabled());
        QVERIFY(!QFile::exists(path));

        answerNextFileDialog(dir_.filePath(QStringLiteral("first")));
        bench.w->SaveProjectActionExecute();
        QCOMPARE(bench.w->State.ProjectFileName, path); // the dialog adds the extension
        QVERIFY(QFile::exists(path));

        // With a name, Save project writes without asking.
        bench.build(QStringLiteral("G 2 No"));
        bench.w->SaveProjectActionExecute();
        QVERIFY(!bench.w->SaveProjectAction->isEnabled());
        // Both curves are in the file, so the second save replaced the contents written by the
        // first.
        QCOMPARE(TextFile::readLines(path).mid(2, 8), QStringList({"1", "1", "0", "7", "2", "1", "0", "7"}));
        QCOMPARE(messages.shown.size(), 0);
    }

    void failedSaveKeepsTheOldFile_data()
    {
        QTest::addColumn<bool>("fileSizeLimit");
        QTest::addColumn<QString>("reason");
        // Permissions do not stop root, so the two failures are forced in ways that do: a file
        // size limit (the disk is full halfway), and a folder that is a regular file.
        QTest::newRow("disk full while writing") << true << "File too large";
        QTest::newRow("the folder is a file") << false << "Not a directory";
    }
    void failedSaveKeepsTheOldFile()
    {
        QFETCH(bool, fileSizeLimit);
        QFETCH(QString, reason);
        MessageRecorder messages;
        QTemporaryDir folder;
        const QString old = folder.filePath(QStringLiteral("kept.vpr"));
        // 13 bytes ten times make 130, more than the 64-byte limit below, so a cut or partly
        // overwritten file could not pass for the old one.
        const QByteArray oldBytes = QByteArray("old project\r\n").repeated(10);
        {
            QFile file(old);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(oldBytes);
        }
        QString target = old;
        // A path below a regular file cannot be created by any user. The system reports that part
        // of the path is not a directory.
        if (!fileSizeLimit)
            target = old + QStringLiteral("/inside.vpr");

        Workbench bench;
        bench.openDataBase(dataBase_);
        bench.build(QStringLiteral("G 0 No"));
        // Giving the name directly makes Save project write at once, without a dialog.
        bench.w->State.ProjectFileName = target;

        struct rlimit saved {};
        getrlimit(RLIMIT_FSIZE, &saved);
        if (fileSizeLimit) {
            // By default this signal ends the process when a write passes the limit. With the
            // signal ignored, the write fails with an error instead, which the program can report.
            std::signal(SIGXFSZ, SIG_IGN);
            struct rlimit small = saved;
            // Only the soft limit is lowered. The hard limit keeps its value, so the process can
            // raise the soft one again afterwards without special rights.
            small.rlim_cur = 64; // the project needs more
            setrlimit(RLIMIT_FSIZE, &small);
        }
        runGuarded([&bench] { bench.w->executeAction(bench.w->SaveProjectAction); });
        // The limit holds for all files the process writes, and a failing check returns from the
        // test at once. It is therefore lifted before the first check.
        if (fileSizeLimit)
            setrlimit(RLIMIT_FSIZE, &saved);

        QCOMPARE(messages.shown.size(), 1);
        const QString shown = messages.shown[0].second;
        QVERIFY2(shown.startsWith(QStringLiteral("Cannot create file \"%1\". ").arg(target)), qPrintable(shown));
        QVERIFY2(shown.endsWith(reason), qPrintable(shown));
        QCOMPARE(TextFile::readBytes(old), oldBytes);
        // Hidden files are listed as well, so a temporary file left behind by the failed save
        // would be found even if its name starts with a dot.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.vpr"});
    }

    void saveAsKeepsTheNewNameWhenTheWriteFails()
    {
        MessageRecorder messages;
        Workbench bench;
        bench.openDataBase(dataBase_);
        // The data base is a regular file, so nothing can be created below it and the write must
        // fail.
        const QString target = dataBase_ + QStringLiteral("/project.vpr");
        bench.saveAs(target);
        QCOMPARE(bench.w->State.ProjectFileName, target);
        QCOMPARE(messages.shown.size(), 1);
    }

    // A project saved, then another table opened: Save project as must neither offer nor
    // silently replace the first project.
    void saveAsAfterOpeningATableNeverReplacesAnotherProjectSilently_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("answered No") << false;
        QTest::newRow("answered Yes") << true;
    }
    void saveAsAfterOpeningATableNeverReplacesAnotherProjectSilently()
    {
        QFETCH(bool, replace);
        MessageRecorder messages;
        QTemporaryDir folder;
        const QString first = folder.filePath(QStringLiteral("first.vpr"));
        // The second dot matters: the name offered later must lose the last extension alone and
        // become "co2.weekly.vpr", not "co2.vpr".
        const QString otherBase = folder.filePath(QStringLiteral("co2.weekly.vdb"));
        writeLinesFile(otherBase, dataBaseLines({{"co2", "1", "2", "3"}}));
        Workbench bench;
        bench.openDataBase(dataBase_);
        bench.build(QStringLiteral("G 0 No"));
        bench.saveAs(first);
        QCOMPARE(bench.w->State.ProjectFileName, first);
        const QByteArray firstBytes = TextFile::readBytes(first);

        bench.openDataBase(otherBase);
        // Opening a table drops the project path. If it stayed, the next save would go to the
        // first project without asking.
        QVERIFY(bench.w->State.ProjectFileName.isEmpty());
        QVERIFY(!bench.w->windowTitle().contains(QStringLiteral("first")));
        bench.build(QStringLiteral("G 0 No"));

        QString offered;
        QString asked;
        onNextFileDialog([&](QFileDialog *dialog) {
            auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            // The suggestion is read before it is overwritten with the path of the first project.
            // The field may hold a bare name, so it is completed with the dialog's folder.
            offered = QDir(dialog->directory()).absoluteFilePath(edit->text());
            edit->setText(first);
            dialog->selectFile(first);
            // The question about replacing the file comes up while the dialog is being accepted,
            // so its answer has to be ready before accept is called.
            answerNextMessageBox(replace ? QMessageBox::Yes : QMessageBox::No,
                                 [&asked](const QString &name, const QString &text) { asked = name + QLatin1Char(':') + text; });
            // QFileDialog declares accept as protected, while it is public in QDialog. The call is
            // virtual, so the file dialog's own version still runs.
            static_cast<QDialog *>(dialog)->accept();
        });
        runGuarded([&bench] { bench.w->SaveProjectasActionExecute(); });
        QCOMPARE(offered, folder.filePath(QStringLiteral("co2.weekly.vpr")));
        QCOMPARE(asked, QStringLiteral("ReplaceFileBox:The file \"%1\" already exists. Replace it?")
                            .arg(QDir::toNativeSeparators(first)));
        if (replace) {
            QVERIFY(TextFile::readBytes(first) != firstBytes);
            QCOMPARE(bench.w->State.ProjectFileName, first);
        } else {
            QCOMPARE(TextFile::readBytes(first), firstBytes);
            // After No the file is unchanged and the window has not taken over its name, so a
            // later plain save cannot write there either.
            QVERIFY(bench.w->State.ProjectFileName.isEmpty());
        }

        // The project's own file is written again without a question.
        bench.build(QStringLiteral("G 0 No"));
        // After Yes this is the window's own project. After No it is a new file in the same
        // folder, which does not exist yet. Neither case should raise a question.
        bench.saveAs(replace ? first : folder.filePath(QStringLiteral("co2.weekly.vpr")));
        bench.build(QStringLiteral("G 0 No"));
        // A question would be answered No, and the work stay unsaved.
        auto askedAgain = std::make_shared<QString>();
        answerNextMessageBox(QMessageBox::No, [askedAgain](const QString &, const QString &text) { *askedAgain = text; });
        bench.saveAs(bench.w->State.ProjectFileName);
        QVERIFY2(askedAgain->isEmpty(), qPrintable(*askedAgain));
        QVERIFY(!bench.w->document().isModified());
        QCOMPARE(messages.shown.size(), 0);
    }

    void decimalPointProjectOpensUnderADecimalComma()
    {
        MessageRecorder messages;
        const QString path = dir_.filePath(QStringLiteral("point.vpr"));
        Shown built;
        {
            Workbench bench;
            bench.openDataBase(dataBase_);
            // Columns 0 and 2 are used because they contain fractions. Whole numbers read the same
            // under either decimal sign and would prove nothing.
            for (const char *c : {"G 0 No", "G 2 No", "P 2 LSM 2", "Q 0 2 LSM 2"})
                bench.build(QString::fromLatin1(c));
            bench.saveAs(path);
            built = Shown::of(*bench.w);
        }
        // Changed after the save and before the second window is created, so the file is written
        // with a point and read while the default locale uses a comma.
        QLocale::setDefault(QLocale(QLocale::German));
        Workbench reopened;
        reopened.openProject(path);
        QCOMPARE(reopened.w->State.DbColCount, std::int64_t(3));
        // The cell keeps the text of the file and is not rewritten with a comma. The comparison
        // below then shows that its number was still understood, since the curves and portraits
        // match.
        QCOMPARE(reopened.w->StringGrid1->cell(2, 2), QStringLiteral("0.25"));
        QCOMPARE(reopened.w->ComboBox1->count(), 3);
        compareShown(Shown::of(*reopened.w), built);
        QCOMPARE(messages.shown.size(), 0);
    }
};

VESPRAL_APP_TEST_MAIN(TestProjectFile)
#include "tst_projectfile.moc"

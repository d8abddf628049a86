// Files from other machines and programs, broken or hostile, through the real window: each
// open ends with one clear message (or opens what the file holds) and the window stays usable.
// Big inputs are made here, in a temporary folder.
#include "AppTestMain.h"
#include "ChildProcess.h"
#include "TestSupport.h"

#include "app/Main.h"
#include "app/StringGrid.h"

#include <QComboBox>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>
#include <unistd.h>

namespace {

// DataBase and Workbook both go through the window's Open action and differ in the number given to
// the file dialog. Project uses its own action, and CommandLine runs in a child process.
enum class Route { DataBase, Workbook, Project, CommandLine };

// What happens to the chosen file between the dialog and the read.
enum class Mishap { None, Vanishes, BecomesUnreadable };

// One row of the test table. The member order matters, because the rows are brace-initialized by
// position; a row that leaves out the last member gets Mishap::None.
struct HostileCase
{
    const char *name;
    Route route;
    // Names both the file made in the temporary folder and, when bytes is null, the fixture to
    // copy. Its ending has to suit the route.
    const char *fileName;
    // A function and not the bytes themselves, so a big input takes memory only while its own row
    // runs.
    std::function<QByteArray()> bytes; // null: the fixture of that name is copied
    // The one message shown, as a pattern; empty: the file opens without a message.
    const char *message;
    Mishap mishap = Mishap::None;
};

QByteArray counts(const char *cols, const char *rows) { return QByteArray(cols) + "\r\n" + rows + "\r\n"; }

QByteArray reserved() { return QByteArray("-1\r\n").repeated(31); }

// Two columns of four lines each, a name and three values, which is why the matching counts are 2
// and 4. Chopping 9 bytes removes the last line (6 bytes) and three bytes of "-2" with its line
// end, so row 1 is the last whole one and the message says row 1 of 3.
QByteArray goodCells() { return "Time\r\n0\r\n1\r\n2\r\nFlow\r\n1.5\r\n-2\r\n0.25\r\n"; }

// The fixed seed gives the same bytes on every run, so a failure can be repeated. The array starts
// uninitialized because the loop writes each byte. In 65,536 random bytes about 256 are NUL, which
// the data base and project patterns count on without naming the offset.
QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = static_cast<char>(random.bounded(256));
    return bytes;
}

// 50 << 20 is 52,428,800 bytes. It is built once at program start and shared by several rows; each
// of them joins it into a new array and leaves this one unchanged.
const QByteArray fiftyMegabytes(50 << 20, 'x');

// The table is built on the first call and then stays in place, so references to a row and indexes
// into it hold for the whole run.
const std::vector<HostileCase> &cases()
{
    static const std::vector<HostileCase> all = {
        {"data base: cut inside the counts", Route::DataBase, "cut.vdb", [] { return QByteArray("2\r\n"); },
         R"(^Damaged file ".*/cut\.vdb"\. The data base ends after its column count on line 0; the row count is missing\.$)"},
        {"data base: cut inside the cells", Route::DataBase, "cut.vdb",
         [] { return (counts("2", "4") + reserved() + goodCells()).chopped(9); },
         R"(^Damaged file ".*/cut\.vdb"\. The data base ends after row 1 of 3; the rest is missing\.$)"},
        {"data base: binary", Route::DataBase, "binary.vdb", [] { return randomBytes(1 << 16, 7); },
         R"(^Damaged file ".*/binary\.vdb"\. The data base holds a NUL byte at offset [0-9,]+; no text of a data base has one\.$)"},
        {"data base: column count beyond the limit", Route::DataBase, "huge.vdb",
         [] { return counts("100001", "4") + reserved() + goodCells(); },
         R"(^The column count '100001' on line 0 is out of range\.$)"},
        {"data base: row count beyond 32 bits", Route::DataBase, "huge.vdb",
         [] { return counts("2", "99999999999") + reserved() + goodCells(); },
         R"(^The row count '99999999999' on line 1 is out of range\.$)"},
        {"data base: a billion rows declared", Route::DataBase, "huge.vdb",
         [] { return counts("2", "2000000000") + reserved() + goodCells(); }, ""},
        {"data base: 100000 columns declared", Route::DataBase, "wide.vdb",
         [] { return counts("100000", "4") + reserved() + goodCells(); }, ""},
        {"data base: negative column count", Route::DataBase, "negative.vdb",
         [] { return counts("-3", "4") + reserved() + goodCells(); },
         R"(^The column count '-3' on line 0 is out of range\.$)"},
        {"data base: negative row count", Route::DataBase, "negative.vdb",
         [] { return counts("2", "-1") + reserved() + goodCells(); },
         R"(^The row count '-1' on line 1 is out of range\.$)"},
        {"data base: ten million empty lines", Route::DataBase, "empty.vdb",
         [] { return counts("2", "4") + reserved() + goodCells() + QByteArray("\r\n").repeated(10'000'000); },
         R"(^The data base has more than 100,000 columns; the columns from line 100,039 on were left out\.$)"},
        {"data base: a 50 MB first line", Route::DataBase, "long.vdb",
         [] { return fiftyMegabytes + "\r\n4\r\n"; }, R"(^'x{20,80}…' is not a valid integer value$)"},
        {"data base: a 50 MB column name", Route::DataBase, "long.vdb",
         [] { return counts("2", "4") + reserved() + goodCells() + fiftyMegabytes + "\r\n1\r\n"; }, ""},
        {"data base: vanishes after the dialog", Route::DataBase, "gone.vdb",
         [] { return counts("2", "4") + reserved() + goodCells(); },
         R"(^Cannot open file ".*/gone\.vdb"\. No such file or directory$)", Mishap::Vanishes},
        {"data base: unreadable after the dialog", Route::DataBase, "locked.vdb",
         [] { return counts("2", "4") + reserved() + goodCells(); }, R"(^Cannot open file ".*/locked\.vdb"\. .+$)",
         Mishap::BecomesUnreadable},
        {"workbook: truncated", Route::Workbook, "truncated.xlsx", nullptr,
         R"(^Cannot open file ".*/truncated\.xlsx"\. .+$)"},
        {"workbook: binary", Route::Workbook, "binary.xlsx", [] { return randomBytes(1 << 16, 11); },
         R"(^Cannot open file ".*/binary\.xlsx"\. The file is not an Excel workbook\.$)"},
        {"workbook: binary behind a ZIP signature", Route::Workbook, "binary.xlsx",
         [] { return "PK\x03\x04" + randomBytes(1 << 16, 13); }, R"(^Cannot open file ".*/binary\.xlsx"\. .+$)"},
        {"workbook: binary behind a compound-file signature", Route::Workbook, "binary.xls",
         [] { return "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + randomBytes(1 << 16, 17); },
         R"(^Cannot open file ".*/binary\.xls"\. .+$)"},
        {"workbook: deep nesting in XML", Route::Workbook, "deep.xlsx", nullptr, ""},
        {"workbook: .xls whose sector chain loops", Route::Workbook, "chain-loop.xls", nullptr,
         R"(^Cannot open file ".*/chain-loop\.xls"\. The workbook is damaged: the sector chain of the Workbook stream loops\.$)"},
        {"workbook: .xls with a password", Route::Workbook, "filepass.xls", nullptr,
         R"(^Cannot open file ".*/filepass\.xls"\. The workbook is protected by a password\.$)"},
        {"workbook: entity expansion in the shared strings", Route::Workbook, "entity-bomb.xlsx", nullptr,
         R"(^Cannot open file ".*/entity-bomb\.xlsx"\. The workbook is damaged \(xl/sharedStrings\.xml, line 1: document type declarations are not read\)\.$)"},
        {"workbook: ZIP bomb", Route::Workbook, "bomb.xlsx", nullptr,
         R"(^Cannot open file ".*/bomb\.xlsx"\. The workbook unpacks to more than 512 MB; it is refused\.$)"},
        {"workbook: ZIP bomb with lying sizes", Route::Workbook, "bomb-lying.xlsx", nullptr,
         R"(^Cannot open file ".*/bomb-lying\.xlsx"\. The worksheet's last used cell lies beyond Excel's limits .+$)"},
        {"workbook: vanishes after the dialog", Route::Workbook, "numeric.xlsx", nullptr,
         R"(^Cannot open file ".*/numeric\.xlsx"\. No such file or directory$)", Mishap::Vanishes},
        {"workbook: unreadable after the dialog", Route::Workbook, "numeric.xls", nullptr,
         R"(^Cannot open file ".*/numeric\.xls"\. .+$)", Mishap::BecomesUnreadable},
        {"project: cut inside the settings", Route::Project, "cut.vpr",
         [] { return counts("2", "4") + "-1\r\n1\r\n0\r\n7\r\n1\r\n"; }, R"(^List index out of bounds \(26\)$)"},
        {"project: binary", Route::Project, "binary.vpr", [] { return randomBytes(1 << 16, 19); },
         R"(^Damaged file ".*/binary\.vpr"\. The data base holds a NUL byte at offset [0-9,]+; no text of a data base has one\.$)"},
        {"project: a curve on a column far beyond the data", Route::Project, "far.vpr",
         [] { return counts("2", "4") + "99999999999\r\n1\r\n0\r\n7\r\n" + QByteArray("-1\r\n").repeated(27)
                     + goodCells(); },
         R"(^Graph curve 1 of the project: column 99999999999 does not exist; the data base has 2 columns\.$)"},
        {"project: a billion rows declared", Route::Project, "huge.vpr",
         [] { return counts("2", "1111111111") + "1\r\n1\r\n0\r\n7\r\n" + QByteArray("-1\r\n").repeated(27)
                     + goodCells(); }, ""},
        {"project: negative counts", Route::Project, "negative.vpr",
         [] { return counts("-2", "-4") + reserved() + goodCells(); },
         R"(^The column count '-2' on line 0 is out of range\.$)"},
        {"project: a 50 MB settings line", Route::Project, "long.vpr",
         [] { return counts("2", "4") + fiftyMegabytes + "\r\n" + QByteArray("-1\r\n").repeated(30) + goodCells(); },
         R"(^'x{20,80}…' is not a valid integer value$)"},
        {"project: vanishes after the dialog", Route::Project, "gone.vpr",
         [] { return counts("2", "4") + reserved() + goodCells(); },
         R"(^Cannot open file ".*/gone\.vpr"\. No such file or directory$)", Mishap::Vanishes},
        {"project: unreadable after the dialog", Route::Project, "locked.vpr",
         [] { return counts("2", "4") + reserved() + goodCells(); }, R"(^Cannot open file ".*/locked\.vpr"\. .+$)",
         Mishap::BecomesUnreadable},
        {"command line: binary project", Route::CommandLine, "binary.vpr", [] { return randomBytes(1 << 16, 23); },
         R"(^Damaged file ".*/binary\.vpr"\. The data base holds a NUL byte at offset [0-9,]+; no text of a data base has one\.$)"},
        {"command line: ZIP bomb", Route::CommandLine, "bomb.xlsx", nullptr,
         R"(^Cannot open file ".*/bomb\.xlsx"\. The workbook unpacks to more than 512 MB; it is refused\.$)"},
        {"command line: damaged .xls", Route::CommandLine, "binary.xls",
         [] { return "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + randomBytes(1 << 16, 29); },
         R"(^Cannot open file ".*/binary\.xls"\. .+$)"},
        {"command line: ten million empty lines", Route::CommandLine, "empty.vpr",
         [] { return counts("2", "4") + reserved() + goodCells() + QByteArray("\r\n").repeated(10'000'000); },
         R"(^The data base has more than 100,000 columns; the columns from line 100,039 on were left out\.$)"},
        {"command line: a 50 MB first line", Route::CommandLine, "long.vpr",
         [] { return fiftyMegabytes + "\r\n4\r\n"; }, R"(^'x{20,80}…' is not a valid integer value$)"},
    };
    return all;
}

// Makes the chosen file disappear or unreadable. Permissions do not stop root, so there it
// is replaced by a folder of the same name, which no reader can read as a file.
void befall(const QString &path, Mishap mishap)
{
    // Most rows have no mishap, and their file must reach the reader untouched.
    if (mishap == Mishap::None)
        return;
    // For root both mishaps begin with the removal, because mkdir below fails while a file of that
    // name exists.
    if (mishap == Mishap::Vanishes || ::geteuid() == 0)
        QFile::remove(path);
    if (mishap == Mishap::BecomesUnreadable) {
        if (::geteuid() == 0)
            QDir().mkdir(path);
        else
            QFile::setPermissions(path, QFileDevice::Permissions());
    }
}

// The window is still usable when a good data base then opens and its column draws.
struct Usability
{
    // The defaults describe a failure, so a result that is never filled in cannot pass the final
    // checks.
    bool opened = false;
    bool drew = false;
    int messages = 0;
};

// Opens the good file in the window that has just dealt with the hostile one and draws its second
// column. The recorder is local, so only messages from this second step are counted.
Usability openGoodDataBase(TForm1 &w, const QString &goodPath)
{
    MessageRecorder messages;
    answerNextFileDialog(goodPath, 1);
    runGuarded([&w] { w.OpenActionExecute(); });
    Usability usable;
    // The column list, the title and the button are checked together: leftovers of the hostile
    // file in any of them make this false.
    usable.opened = w.ComboBox1->count() == 2 && w.ComboBox1->itemText(1) == QLatin1String("Flow")
                    && w.windowTitle().endsWith(QLatin1String(" - good.vdb")) && w.consGraph->isEnabled();
    if (!usable.opened)
        qInfo().noquote() << "after the good data base:" << w.ComboBox1->count() << w.windowTitle()
                          << w.consGraph->isEnabled() << messages.last();
    // Without animation the whole curve is there when the click returns, so its points can be
    // counted at once.
    w.CheckBox1->setChecked(false);
    w.RadioButton3->setChecked(true);
    w.ComboBox1->setCurrentIndex(1);
    runGuarded([&w] { w.consGraphClick(); });
    // Flow has three values, so three points are expected, and in the first series: any curve from
    // a hostile project must be gone by now.
    usable.drew = w.Series1->pointCount() == 3;
    usable.messages = static_cast<int>(messages.shown.size());
    return usable;
}

// The command line is read once per process: the child opens the window on its argument,
// prints the messages it showed, then checks that a good data base opens.
int runChild(int argc, char **argv)
{
    // The recorder has to exist before the window, since the argument is opened while the window
    // is being constructed and its messages appear then.
    QApplication app(argc, argv);
    MessageRecorder messages;
    TForm1 window;
    // A copy taken before the good data base is opened, so that later messages do not mix with
    // those about the argument.
    const auto shown = messages.shown;
    // The parent reads these name=value lines back by name; a name changed here must change in
    // onTheCommandLine too.
    std::printf("messages=%d\n", static_cast<int>(shown.size()));
    std::printf("message=%s\n", shown.isEmpty() ? "" : shown.last().second.toUtf8().constData());
    const Usability usable = openGoodDataBase(window, qEnvironmentVariable("VESPRAL_GOOD_DATA_BASE"));
    std::printf("opened=%d\ndrew=%d\nlater=%d\n", usable.opened, usable.drew, usable.messages);
    return 0;
}

} // namespace

class TestHostileInputs : public QObject
{
    Q_OBJECT

    QTemporaryDir files_;
    // Path of the good data base, written once in initTestCase and opened after every hostile
    // file.
    QString good_;

    struct Outcome
    {
        QStringList messages;
        Usability usable;
    };

    // Puts the input of one row into the temporary folder and returns its path. Rows share file
    // names such as huge.vdb, so whatever an earlier row left there goes first.
    QString prepare(const HostileCase &hostile)
    {
        const QString path = files_.filePath(QString::fromLatin1(hostile.fileName));
        QFile::remove(path);
        // Under root an earlier mishap may have left a folder with this name, which QFile::remove
        // does not delete.
        QDir(path).removeRecursively();
        // An empty std::function tests false and selects the fixture. QFile::copy never
        // overwrites, so it too relies on the removal above.
        if (hostile.bytes) {
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write(hostile.bytes());
        } else {
            QFile::copy(QStringLiteral(VESPRAL_TEST_DATA "/workbooks/") + QString::fromLatin1(hostile.fileName), path);
        }
        return path;
    }

    // Opens the file through the dialog route and then tests the same window again. A new window
    // is made for each row, so no row inherits the state of another.
    Outcome throughTheWindow(const HostileCase &hostile, const QString &path)
    {
        Outcome outcome;
        TForm1 w;
        {
            // The inner block ends this recorder before openGoodDataBase starts its own, which
            // keeps the two sets of messages apart.
            MessageRecorder messages;
            // Passed along with the dialog's answer, so that the file still exists when it is
            // chosen and changes only afterwards.
            const auto mishap = [path, &hostile] { befall(path, hostile.mishap); };
            if (hostile.route == Route::Project) {
                answerNextFileDialog(path, -1, mishap);
                runGuarded([&w] { w.OpenProjectActionExecute(); });
            } else {
                answerNextFileDialog(path, hostile.route == Route::DataBase ? 1 : 0, mishap);
                runGuarded([&w] { w.OpenActionExecute(); });
            }
            for (const auto &shown : messages.shown)
                outcome.messages << shown.second;
        }
        outcome.usable = openGoodDataBase(w, good_);
        return outcome;
    }

    Outcome onTheCommandLine(const QString &path)
    {
        // The hostile path takes the command line, so the good data base is handed over in an
        // environment variable, where runChild looks for it.
        const ChildRun child = runThisProgram(
            {path}, childEnvironment(AppTest::configHome(), {{QStringLiteral("VESPRAL_GOOD_DATA_BASE"), good_}}), 300000);
        Outcome outcome;
        // A child that did not finish yields the default outcome, whose opened is false, so the
        // row fails even when it expects no message.
        if (!child.finished)
            return outcome;
        const QMap<QString, QString> &printed = child.printed;
        // If the child printed no count, the value is an empty string, which is not "0". An empty
        // message is then added, and a row that expects silence fails.
        if (printed.value(QStringLiteral("messages")) != QLatin1String("0"))
            outcome.messages << printed.value(QStringLiteral("message"));
        outcome.usable.opened = printed.value(QStringLiteral("opened")) == QLatin1String("1");
        outcome.usable.drew = printed.value(QStringLiteral("drew")) == QLatin1String("1");
        // A missing value becomes -1 and not 0, so it cannot be taken for "no messages".
        outcome.usable.messages = printed.value(QStringLiteral("later"), QStringLiteral("-1")).toInt();
        return outcome;
    }

private Q_SLOTS:
    void initTestCase()
    {
        good_ = files_.filePath(QStringLiteral("good.vdb"));
        QFile file(good_);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The counts, the 31 reserved lines and the cells form the smallest complete data base
        // used here; openGoodDataBase depends on its two columns and three values.
        file.write(counts("2", "4") + reserved() + goodCells());
    }

    void hostileInput_data()
    {
        // The rows carry only an index into cases(), so HostileCase need not be registered as a Qt
        // metatype.
        QTest::addColumn<int>("index");
        for (std::size_t i = 0; i < cases().size(); ++i)
            QTest::newRow(cases()[i].name) << static_cast<int>(i);
    }
    void hostileInput()
    {
        QFETCH(int, index);
        const HostileCase &hostile = cases()[static_cast<std::size_t>(index)];
        const QString path = prepare(hostile);
        const Outcome outcome =
            hostile.route == Route::CommandLine ? onTheCommandLine(path) : throughTheWindow(hostile, path);
        // Gives a locked file its owner permissions back. For a file that has vanished the call
        // merely fails, and the result is ignored.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);

        // Logged before the checks, so the message can be read for passing rows too; it is cut to
        // 160 characters to keep the log short.
        qInfo().noquote() << "shown:"
                          << (outcome.messages.isEmpty() ? QStringLiteral("nothing")
                                                         : outcome.messages.join(QLatin1String(" | ")).left(160));
        const QString expected = QString::fromUtf8(hostile.message);
        if (expected.isEmpty()) {
            // An empty pattern demands silence. It could not be left to the match below, because
            // an empty pattern matches any text.
            QVERIFY2(outcome.messages.isEmpty(), qPrintable(outcome.messages.join(QLatin1Char('\n')).left(300)));
        } else {
            QCOMPARE(outcome.messages.size(), 1);
            const QString &shown = outcome.messages.first();
            // Keeps a message from quoting a whole hostile line: a 50 MB line may appear only as a
            // short beginning followed by an ellipsis.
            QVERIFY2(shown.size() < 600, qPrintable(shown.left(300)));
            // The dot also matches line breaks here, so the patterns ending in .+$ accept a reason
            // that runs over several lines.
            QVERIFY2(QRegularExpression(expected, QRegularExpression::DotMatchesEverythingOption).match(shown).hasMatch(), qPrintable(shown));
        }
        // Checked for every row, whether the file was refused or opened: the good data base must
        // open, draw and show no message.
        QVERIFY(outcome.usable.opened);
        QVERIFY(outcome.usable.drew);
        QCOMPARE(outcome.usable.messages, 0);
    }
};

// The program serves as test and as child: runThisProgram starts it again for the command line
// rows, and runChild is the function given for that second role.
VESPRAL_APP_TEST_MAIN_WITH_CHILD(TestHostileInputs, runChild)

#include "tst_hostileinputs.moc"

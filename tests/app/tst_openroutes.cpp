// The ways a table gets into the window besides the two old filters: the text-table filter with
// its import dialog, a file dropped on the window, Edit → Paste table, File → Recent, and a
// text table or spreadsheet named on the command line.
#include "AppTestMain.h"
#include "TestSupport.h"

#include "app/Localisation.h"
#include "app/Main.h"
#include "app/StringGrid.h"
#include "app/TextImportDialog.h"
#include "app/WorkbookImportDialog.h"
#include "core/data/TextImportMemory.h"
#include "core/project/RecentFiles.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// WriteOnly cuts an older file of that name to nothing, so a test may write the same path again.
// The QFile closes in its destructor, which puts the text on disk before the caller opens it. A
// failed QVERIFY returns from this helper alone: the test is marked failed, but its next lines
// still run.
void writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// Accepts every text import dialog that comes up while the object lives.
class ImportDialogAnswerer
{
public:
    ImportDialogAnswerer()
    {
        // A modal dialog blocks the code that opened it, so the answer has to come from a timer
        // running in the dialog's own event loop. The cast passes over other modal widgets, such
        // as file dialogs and message boxes, and they are left for their own answerers.
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto *dialog = qobject_cast<TextImportDialog *>(QApplication::activeModalWidget())) {
                ++answered;
                dialog->accept();
            }
        });
        // A tick that finds no import dialog does nothing, so the object can be made long before
        // the dialog comes up and can answer several in turn.
        timer_.start(20);
    }
    // Tests compare this with the number of questions they expect; 0 shows that a route opened its
    // file without asking.
    int answered = 0;

private:
    QTimer timer_;
};

// How the path reaches the window. Each value has its own case in openBy() and its own row in the
// route table of everyRouteOpensEveryKind.
enum class Route { AllFilesFilter, AllSupportedFilter, Drop, Recent, StartFile };

// The items keep the order of the combo box, so comparing the list checks the order of the columns
// as well as their names. An empty combo box gives an empty list.
QStringList chooserItems(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

} // namespace

// QTest::addColumn and QFETCH carry the route inside a QVariant, which needs the type declared to
// the meta-type system. The macro has to stand at global scope and before the first use as a
// column.
Q_DECLARE_METATYPE(Route)

class TestOpenRoutes : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;

    QString europeanCsv()
    {
        // The path is the same at each call and the file is written afresh, so tests that use it
        // do not depend on one another.
        const QString path = dir_.filePath(QStringLiteral("logger.csv"));
        // The quoted first name contains the separator. Split at each semicolon, the header would
        // give three fields against two in the rows; read with its quotes it gives "Torque;
        // Request" and "Speed". The decimal commas show whether a cell such as 1,5 stays in one
        // piece.
        writeText(path, "\"Torque; Request\";Speed\n1,5;2\n2,5;3\n3,5;4\n");
        return path;
    }

    // A file of each kind under a name whose extension is not in the case the filters show.
    QString fileOfKind(const QString &kind)
    {
        // The kind is the end of the name, as in "route-base.VDB", so its extension reaches the
        // window with the case written in the table.
        const QString copy = dir_.filePath(QStringLiteral("route-") + kind);
        // QFile::copy does not overwrite, and the same kind is asked for once per route, so the
        // earlier copy has to go first. On the first call there is nothing to remove and the
        // result does not matter.
        QFile::remove(copy);
        if (kind == QLatin1String("base.VDB"))
            writeLinesFile(copy, dataBaseLines({{"Time", "1", "2"}, {"Voltage", "3", "4"}, {"Current", "5", "6"}}));
        else if (kind == QLatin1String("book.XLSX"))
            QFile::copy(QStringLiteral(VESPRAL_TEST_DATA "/workbooks/numeric.xlsx"), copy);
        else if (kind == QLatin1String("sheet.Ods"))
            QFile::copy(QStringLiteral(VESPRAL_TEST_DATA "/opendocument/numeric.ods"), copy);
        else if (kind == QLatin1String("table.CSV"))
            writeText(copy, "Time;Voltage;Current\n1;2,5;3\n2;3,5;4\n");
        else if (kind == QLatin1String("project.vpr"))
            QFile::copy(QStringLiteral(VESPRAL_SOURCE_DIR "/examples/oscillations.vpr"), copy);
        return copy;
    }

    // Brings the path to the window by one route and returns when the window has dealt with it.
    // For the two filters the answer to the file dialog is arranged before the action runs,
    // because the action waits in that dialog. An import dialog that follows has to be answered by
    // the caller's own timer.
    static void openBy(Route route, TForm1 &w, const QString &path)
    {
        switch (route) {
        case Route::AllFilesFilter:
            // The filter is looked up by its text, so this case does not depend on where it stands
            // in the list.
            answerNextFileDialog(path, int(w.OpenDialog1->nameFilters().indexOf(QStringLiteral("All files (*)"))));
            runGuarded([&w] { w.OpenActionExecute(); });
            return;
        case Route::AllSupportedFilter:
            // This filter is taken to be the last one. A filter appended after it would make this
            // case test the wrong one.
            answerNextFileDialog(path, int(w.OpenDialog1->nameFilters().size()) - 1);
            runGuarded([&w] { w.OpenActionExecute(); });
            return;
        case Route::Drop: {
            // The events only point to this object, so it has to outlive both of them.
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(path)});
            QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&w, &enter);
            QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            // sendEvent calls the window's handler directly, so the drop has been handled when it
            // returns. The drop is sent whether or not the enter event was accepted;
            // aDroppedFileOpensByItsKind checks the acceptance.
            QApplication::sendEvent(&w, &drop);
            return;
        }
        case Route::Recent:
            for (QAction *item : w.Recent1->actions()) {
                // The menu shows paths with the separators of the platform, so the path is
                // converted before the comparison.
                if (item->text() == QDir::toNativeSeparators(path)) {
                    item->trigger();
                    // Leaving straight after the trigger keeps the loop from touching the other
                    // actions, which matters if opening a file fills the menu anew.
                    return;
                }
            }
            // QFAIL returns from openBy() alone, so the caller's comparisons still run, on a
            // window where nothing was opened.
            QFAIL("the file is not in the Recent menu");
            return;
        case Route::StartFile: runGuarded([&w, &path] { w.openStartFile(path); }); return;
        }
    }

private Q_SLOTS:

    // Every route reads every kind by the one rule, whatever the extension's case: a project
    // replays its curves except under Open data base, which takes its data base alone; a text
    // table asks for its options wherever a user opened it, and is guessed at start.
    void everyRouteOpensEveryKind_data()
    {
        // Values are streamed in the order of these columns: the lambda below supplies route and
        // kind, and each call of it adds the other three.
        QTest::addColumn<Route>("route");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("firstColumns");
        QTest::addColumn<int>("curves");
        QTest::addColumn<int>("importDialogs");
        const struct
        {
            const char *name;
            Route route;
        } routes[] = {{"All files", Route::AllFilesFilter},
                      {"All supported files", Route::AllSupportedFilter},
                      {"drop", Route::Drop},
                      {"recent", Route::Recent},
                      {"start file", Route::StartFile}};
        for (const auto &route : routes) {
            const bool asks = route.route != Route::StartFile;
            // Open data base takes a project's data base alone, under either filter.
            const bool replays = route.route != Route::AllFilesFilter && route.route != Route::AllSupportedFilter;
            // Returning the QTestData lets each line below carry on with what it expects. Five
            // routes by five kinds make 25 rows, with names like "drop, table.CSV".
            const auto row = [&route](const char *kind) -> QTestData & {
                return QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(route.name, kind)))
                       << route.route << QString::fromLatin1(kind);
            };
            row("base.VDB") << "Time|Voltage" << 0 << 0;
            row("book.XLSX") << "Time|Voltage" << 0 << 0;
            row("sheet.Ods") << "Time|Voltage" << 0 << 0;
            row("table.CSV") << "Time|Voltage" << 0 << (asks ? 1 : 0);
            // The example project has three curves: drop, recent and start file expect 3, the two
            // filters of the Open dialog expect 0. The columns are the same either way, since the
            // data base is loaded in both cases.
            row("project.vpr") << "Time, s|Displacement, mm" << (replays ? 3 : 0) << 0;
        }
    }
    void everyRouteOpensEveryKind()
    {
        QFETCH(Route, route);
        QFETCH(QString, kind);
        QFETCH(QString, firstColumns);
        QFETCH(int, curves);
        QFETCH(int, importDialogs);
        const QString path = fileOfKind(kind);
        // The text import dialog is asked every time.
        TextImportMemory::setDontAskAgain(false);
        // The entry has to be in the list before the window is built, so that its menu shows it.
        // It is added with false even for project.vpr, which is still expected to replay its three
        // curves; there the extension decides.
        if (route == Route::Recent)
            RecentFiles::add(path, false);
        MessageRecorder messages;
        // It runs for each row, also where no question is expected, so an unwanted dialog shows up
        // as a wrong count and does not block the test.
        ImportDialogAnswerer answerer;
        TForm1 w;
        openBy(route, w, path);
        QCOMPARE(messages.shown.size(), 0);
        // Only the first two names are compared, so one expectation serves the text tables and
        // data bases with a third column, Current, and the workbooks alike.
        QCOMPARE(chooserItems(w.ComboBox1).mid(0, 2).join(QLatin1Char('|')), firstColumns);
        QCOMPARE(w.State.SeriesCount, curves);
        QCOMPARE(answerer.answered, importDialogs);
        QVERIFY(w.windowTitle().endsWith(QStringLiteral(" - ") + QFileInfo(path).fileName()));
    }

    // A recent project opens as a project, whatever its name.
    void aRecentProjectReplaysUnderAnyName()
    {
        // The extension says nothing about the kind here, so the project flag stored with the
        // recent entry, the true given to add(), has to decide.
        const QString path = dir_.filePath(QStringLiteral("kept-project.bak"));
        QFile::remove(path);
        QVERIFY(QFile::copy(QStringLiteral(VESPRAL_SOURCE_DIR "/examples/oscillations.vpr"), path));
        RecentFiles::add(path, true);
        MessageRecorder messages;
        TForm1 w;
        openBy(Route::Recent, w, path);
        QCOMPARE(messages.shown.size(), 0);
        QCOMPARE(w.State.SeriesCount, 3);
        // The project name is the path as it was stored, not the menu text with its native
        // separators.
        QCOMPARE(w.State.ProjectFileName, path);
    }

    void textTableFilterAsksItsDialogFirst()
    {
        MessageRecorder messages;
        TForm1 w;
        const QString path = europeanCsv();
        bool asked = false;
        // The number picks the filter by position: 2 is where the text tables stand in the list,
        // so this test has to follow if the filters are reordered.
        answerNextFileDialog(path, 2, [&asked] {
            // The import dialog comes after the file dialog, before anything is read.
            QTimer::singleShot(0, [&asked] {
                // A failed QVERIFY here leaves only the lambda. The flag then stays false, and the
                // check after the action fails the test too.
                auto *dialog = qobject_cast<TextImportDialog *>(QApplication::activeModalWidget());
                QVERIFY(dialog);
                asked = true;
                dialog->accept();
            });
        });
        runGuarded([&w] { w.OpenActionExecute(); });
        QVERIFY(asked);
        QCOMPARE(chooserItems(w.ComboBox1), QStringList({"Torque; Request", "Speed"}));
        // cell() takes the column first and then the row, with the data starting at row 1. This is
        // the first value under "Torque; Request", kept as written with its decimal comma.
        QCOMPARE(w.StringGrid1->cell(0, 1), QStringLiteral("1,5"));
        QCOMPARE(w.windowTitle(), TForm1::startCaption() + QStringLiteral(" - logger.csv"));
        QCOMPARE(messages.shown.size(), 0);
        // Constructions work on it as on a data base.
        w.consGraphClick();
        // One point for each of the three data rows of logger.csv.
        QCOMPARE(w.Series1->dataCount(), 3);
    }

    // The Excel filter's reader refuses a text table: the window says what the file is and
    // offers its reader. Yes opens it as a text table; No leaves the table opened before.
    void aTableUnderAnotherFilterIsOfferedItsReader_data()
    {
        QTest::addColumn<bool>("russian");
        QTest::addColumn<bool>("accept");
        QTest::newRow("Yes opens it") << false << true;
        QTest::newRow("No changes nothing") << false << false;
        QTest::newRow("Russian") << true << true;
    }
    void aTableUnderAnotherFilterIsOfferedItsReader()
    {
        QFETCH(bool, russian);
        QFETCH(bool, accept);
        MessageRecorder messages;
        TForm1 w;
        // A table is opened first so that No has something to keep: the column names and the
        // caption are noted here and compared at the end.
        runGuarded([&] { w.openStartFile(europeanCsv()); });
        const QStringList before = chooserItems(w.ComboBox1);
        const QString caption = w.windowTitle();
        if (russian)
            Localisation::applyLanguage(Localisation::Language::Russian);
        const QString path = QStringLiteral(VESPRAL_TEST_DATA "/texttables/blank-aligned.dat");
        ImportDialogAnswerer importAnswers;
        QString boxName, boxText;
        // The answer to the message box is arranged only when the file dialog is being answered,
        // as the box comes after it. After a Yes the import dialog is third, and the polling
        // object takes that one.
        answerNextFileDialog(path, int(w.OpenDialog1->nameFilters().indexOf(QStringLiteral("Excel files (*.xls *.xlsx)"))),
                             [&] {
                                 answerNextMessageBox(accept ? QMessageBox::Yes : QMessageBox::No,
                                                      [&](const QString &name, const QString &text) {
                                                          boxName = name;
                                                          boxText = text;
                                                      });
                             });
        runGuarded([&w] { w.OpenActionExecute(); });
        QCOMPARE(boxName, QStringLiteral("OpenAsBox"));
        // This part of the message is looked for in English in the Russian row as well; only the
        // closing question is expected to change with the language.
        QVERIFY2(boxText.contains(QStringLiteral("not an Excel workbook")), qPrintable(boxText));
        QVERIFY2(boxText.endsWith(russian ? QStringLiteral("Это текстовая таблица. Открыть её как текстовую таблицу?")
                                          : QStringLiteral("This is a text table. Open it as a text table?")),
                 qPrintable(boxText));
        // The question box is not among the recorded messages, so an entry here would be a
        // separate complaint on top of the offer.
        QVERIFY2(messages.shown.isEmpty(), qPrintable(messages.last()));
        if (accept) {
            QCOMPARE(importAnswers.answered, 1);
            QCOMPARE(chooserItems(w.ComboBox1), QStringList({"t", "u1", "u2"}));
            QCOMPARE(w.StringGrid1->cell(1, 2), QStringLiteral("11.5"));
            QCOMPARE(w.windowTitle(), TForm1::startCaption() + QStringLiteral(" - blank-aligned.dat"));
        } else {
            // After No the question of import options must not come up at all, and columns and
            // caption must be those of logger.csv.
            QCOMPARE(importAnswers.answered, 0);
            QCOMPARE(chooserItems(w.ComboBox1), before);
            QCOMPARE(w.windowTitle(), caption);
        }
    }

    // The Open dialog comes up with the filter last used, in the next run too.
    void theOpenDialogKeepsTheFilterLastUsed()
    {
        const QString dataBase = QStringLiteral("VESPRAL system data base (*.vdb)");
        {
            // The first window lives in its own block and is destroyed before the next is built,
            // which stands for a restart: the filter can reach the second window only through
            // something kept outside both.
            TForm1 w;
            w.ShowactionExecute();
            answerNextFileDialog(fileOfKind(QStringLiteral("base.VDB")), int(w.OpenDialog1->nameFilters().indexOf(dataBase)));
            runGuarded([&w] { w.OpenActionExecute(); });
            // Three columns show that the file was really opened, so the filter is remembered from
            // a completed choice.
            QCOMPARE(w.State.DbColCount, 3);
        }
        TForm1 next;
        QString offered;
        // The second dialog is only looked at and then rejected, so the next window opens nothing.
        onNextFileDialog([&offered](QFileDialog *dialog) {
            offered = dialog->selectedNameFilter();
            dialog->reject();
        });
        next.OpenActionExecute();
        QCOMPARE(offered, dataBase);
    }

    // Notes above a worksheet's header: asked where a user opened it, with the guess preset and
    // previewed; guessed without a question at start.
    void workbookNoteLinesAreAskedOrGuessed_data()
    {
        // The cancelled row still expects one dialog but no columns, as nothing may be read from
        // the workbook then.
        QTest::addColumn<Route>("route");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<int>("dialogs");
        QTest::addColumn<QString>("columns");
        QTest::newRow("drop") << Route::Drop << true << 1 << "Name|Age|Height";
        QTest::newRow("start file") << Route::StartFile << true << 0 << "Name|Age|Height";
        QTest::newRow("drop, cancelled") << Route::Drop << false << 1 << "";
    }
    void workbookNoteLinesAreAskedOrGuessed()
    {
        QFETCH(Route, route);
        QFETCH(bool, accept);
        QFETCH(int, dialogs);
        QFETCH(QString, columns);
        const QString path = dir_.filePath(QStringLiteral("deaths.xlsx"));
        QFile::remove(path);
        QVERIFY(QFile::copy(QStringLiteral(VESPRAL_TEST_DATA "/workbooks/note-lines.xlsx"), path));
        MessageRecorder messages;
        TForm1 w;
        int asked = 0;
        QTimer timer;
        // The timer finds the dialog while openBy() is still inside the drop. In the start file
        // row the ticks find nothing and the count stays 0.
        QObject::connect(&timer, &QTimer::timeout, [&asked, accept] {
            auto *dialog = qobject_cast<WorkbookImportDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            ++asked;
            // Four lines of notes are the guess, with the header in the line after them.
            QCOMPARE(dialog->findChild<QSpinBox *>(QStringLiteral("SkipLinesBox"))->value(), 4);
            QVERIFY(dialog->findChild<QCheckBox *>(QStringLiteral("HeaderBox"))->isChecked());
            auto *preview = dialog->findChild<QTableWidget *>(QStringLiteral("PreviewTable"));
            QCOMPARE(preview->horizontalHeaderItem(0)->text(), QStringLiteral("Name"));
            // The preview keeps the names in its header items, so its row 0 is the first data row:
            // item(0, 1) is the age in that row. In StringGrid1 the same data row is row 1.
            QCOMPARE(preview->item(0, 1)->text(), QStringLiteral("71"));
            if (accept)
                dialog->accept();
            else
                dialog->reject();
        });
        timer.start(20);
        openBy(route, w, path);
        QCOMPARE(asked, dialogs);
        QCOMPARE(messages.shown.size(), 0);
        QCOMPARE(chooserItems(w.ComboBox1).join(QLatin1Char('|')), columns);
        // Column 2 is Height and row 1 the first data row. After a cancel there is no table to
        // look into.
        if (accept)
            QCOMPARE(w.StringGrid1->cell(2, 1), QStringLiteral("1.62"));
    }

    // The window is new, so unchanged means an empty column chooser and the start caption without
    // a file name. Cancelling is the user's choice and must not bring up a message.
    void cancellingTheImportDialogChangesNothing()
    {
        MessageRecorder messages;
        TForm1 w;
        answerNextFileDialog(europeanCsv(), 2, [] {
            QTimer::singleShot(0, [] {
                if (auto *dialog = qobject_cast<TextImportDialog *>(QApplication::activeModalWidget()))
                    dialog->reject();
            });
        });
        runGuarded([&w] { w.OpenActionExecute(); });
        QCOMPARE(w.ComboBox1->count(), 0);
        QCOMPARE(w.windowTitle(), TForm1::startCaption());
        QCOMPARE(messages.shown.size(), 0);
    }

    // The events are built here and not through openBy(), because the acceptance of the enter
    // event has to be read before the drop is sent.
    void aDroppedFileOpensByItsKind()
    {
        MessageRecorder messages;
        TForm1 w;
        const QString path = dir_.filePath(QStringLiteral("dropped.vdb"));
        writeLinesFile(path, dataBaseLines({{"t", "1", "2", "3"}, {"Flow", "4", "5", "6"}}));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &drop);
        QCOMPARE(chooserItems(w.ComboBox1), QStringList({"t", "Flow"}));
        QCOMPARE(messages.shown.size(), 0);

        // Text without a file is not taken.
        QMimeData text;
        text.setText(QStringLiteral("hello"));
        QDragEnterEvent other(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        // Cleared beforehand, so that an accepted event can only be the window's own doing.
        other.setAccepted(false);
        QApplication::sendEvent(&w, &other);
        QVERIFY(!other.isAccepted());
    }

    void pasteTableTakesTheClipboard()
    {
        MessageRecorder messages;
        TForm1 w;
        // Tabs between cells and a line end after each row, the form in which spreadsheets put
        // cells on the clipboard as text.
        QGuiApplication::clipboard()->setText(QStringLiteral("Time\tValue\n0\t1.5\n1\t2.5\n"));
        runGuarded([&w] { w.PasteTableAction->trigger(); });
        QCOMPARE(chooserItems(w.ComboBox1), QStringList({"Time", "Value"}));
        QCOMPARE(w.StringGrid1->cell(1, 2), QStringLiteral("2.5"));
        // A pasted table has no file, so the caption carries this fixed name instead.
        QVERIFY(w.windowTitle().endsWith(QStringLiteral(" - Pasted table")));

        // Blanks only, or nothing at all: no table, and the pasted one stays.
        for (const QString &text : {QStringLiteral("   "), QString()}) {
            // Without this the second round could pass on the message left by the first.
            messages.shown.clear();
            // The null string stands for a clipboard with no content at all, which differs from
            // one that holds blank text.
            if (text.isNull())
                QGuiApplication::clipboard()->clear();
            else
                QGuiApplication::clipboard()->setText(text);
            runGuarded([&w] { w.PasteTableActionExecute(); });
            QCOMPARE(messages.last(), QStringLiteral("The clipboard holds no table."));
            QCOMPARE(chooserItems(w.ComboBox1), QStringList({"Time", "Value"}));
            QCOMPARE(w.StringGrid1->cell(1, 2), QStringLiteral("2.5"));
        }
    }

    void recentFilesSurviveARestart()
    {
        MessageRecorder messages;
        const QString kept = dir_.filePath(QStringLiteral("kept.vdb"));
        const QString gone = dir_.filePath(QStringLiteral("gone.vdb"));
        // Opening follows this same order, so "kept" is opened last and has to come first in the
        // menu.
        for (const QString &path : {gone, kept})
            writeLinesFile(path, dataBaseLines({{"t", "1", "2"}, {"x", "3", "4"}}));
        {
            TForm1 w;
            for (const QString &path : {gone, kept}) {
                answerNextFileDialog(path, 1);
                runGuarded([&w] { w.OpenActionExecute(); });
            }
        }
        // The file disappears between the two windows, so the second finds an entry in its list
        // whose file is missing. That entry has to stay visible but disabled.
        QFile::remove(gone);
        TForm1 again;
        const QList<QAction *> items = again.Recent1->actions();
        // At least two, not exactly: the menu also holds RemoveMissing1, and other tests may have
        // left entries of their own.
        QVERIFY(items.size() >= 2);
        QCOMPARE(items[0]->text(), QDir::toNativeSeparators(kept));
        QVERIFY(items[0]->isEnabled());
        QCOMPARE(items[1]->text(), QDir::toNativeSeparators(gone));
        QVERIFY(!items[1]->isEnabled());
        // Choosing an entry opens it.
        items[0]->trigger();
        QVERIFY(again.windowTitle().endsWith(QStringLiteral(" - kept.vdb")));
        // findChild sees only objects owned by the menu. An action can be shown in a menu and
        // belong to another object, so the menu's list of actions is searched by name as well.
        auto *remove = again.Recent1->findChild<QAction *>(QStringLiteral("RemoveMissing1"));
        if (!remove) {
            for (QAction *item : again.Recent1->actions())
                if (item->objectName() == QLatin1String("RemoveMissing1"))
                    remove = item;
        }
        QVERIFY(remove);
        remove->trigger();
        // The stored list itself is checked, not just the menu, so the missing file cannot return
        // with the next window.
        for (const RecentFiles::Entry &entry : RecentFiles::entries())
            QVERIFY(entry.path != gone);
        QCOMPARE(messages.shown.size(), 0);
    }

    // No import dialog is answered here, since a start file is read by guessing. The guess has to
    // find the semicolon as separator despite the one inside the quotes, and the enabled
    // construction button shows that the table counts as loaded data.
    void textTablesOnTheCommandLine()
    {
        MessageRecorder messages;
        TForm1 w;
        w.openStartFile(europeanCsv());
        QCOMPARE(chooserItems(w.ComboBox1), QStringList({"Torque; Request", "Speed"}));
        QVERIFY(w.consGraph->isEnabled());
        QCOMPARE(messages.shown.size(), 0);
    }
};

// The test class with Q_OBJECT is declared in a .cpp file, so the output of moc has to be included
// below it.
VESPRAL_APP_TEST_MAIN(TestOpenRoutes)
#include "tst_openroutes.moc"

// The four file dialogs: filters that show their patterns once, "All files", the folder of the
// last use kept across runs, and no name completion left over the window.

#include "AppTestMain.h"
#include "TestSupport.h"
#include "app/FileDialogs.h"
#include "app/Main.h"
#include "app/SettingsStore.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

// Checks the file dialogs that a TForm1 owns, found as its children by object name, and the
// folders they remember in the settings file. A test usually builds a window, arranges the answer
// to the next dialog and then runs the dialog or the action that opens it; the answer has to be
// arranged first because the call does not return until the dialog is closed. Separate runs of the
// program are imitated by building one window after another over the same settings.
class TestFileDialogs : public QObject
{
    Q_OBJECT

    static QFileDialog *dialog(TForm1 *w, const QString &name) { return w->findChild<QFileDialog *>(name); }

private Q_SLOTS:
    // Runs before every test and every data row. Removing the settings file keeps a folder
    // remembered by one row from becoming the starting folder of the next.
    void init() { QFile::remove(SettingsStore::open()->fileName()); }

    void filtersShowTheirPatternsOnce_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QStringList>("filters");
        // Texts and order both count: the filters are compared as a whole list, and other tests
        // pick one by its index, such as 1 for the data base.
        QTest::newRow("open data base") << "OpenDialog1"
                                        << QStringList{"Excel files (*.xls *.xlsx)", "VESPRAL system data base (*.vdb)",
                                                       "Text tables (*.csv *.tsv *.txt *.dat)",
                                                       "OpenDocument spreadsheets (*.ods *.fods)",
                                                       "EDF and BDF recordings (*.edf *.bdf)", "MATLAB files (*.mat)",
                                                       "HDF5 files (*.h5 *.hdf5 *.he5)",
                                                       "Sound files (*.wav *.flac *.ogg *.oga *.aif *.aiff *.au *.snd *.w64 *.caf)",
                                                       "All files (*)",
                                                       "All supported files (*.xls *.xlsx *.vdb *.csv *.tsv *.txt *.dat *.ods *.fods *.edf *.bdf *.mat *.h5 *.hdf5 *.he5 *.wav *.flac *.ogg *.oga *.aif *.aiff *.au *.snd *.w64 *.caf)"};
        QTest::newRow("save picture") << "SaveDialog1" << QStringList{"bitmap file(*.bmp)"};
        QTest::newRow("open project") << "OpenDialog2" << QStringList{"VESPRAL system project(*.vpr)", "All files (*)"};
        QTest::newRow("save project") << "SaveDialog2" << QStringList{"VESPRAL system project(*.vpr)"};
    }
    void filtersShowTheirPatternsOnce()
    {
        QFETCH(QString, dialog);
        QFETCH(QStringList, filters);
        TForm1 w;
        // The class name is needed because the fetched variable 'dialog' hides the function of the
        // same name.
        QCOMPARE(TestFileDialogs::dialog(&w, dialog)->nameFilters(), filters);
    }

    // Chosen in one run, the folder is where the dialog starts in the next.
    void eachDialogStartsInTheFolderOfItsLastUse_data()
    {
        QTest::addColumn<QString>("dialog");
        for (const char *name : {"OpenDialog1", "SaveDialog1", "OpenDialog2", "SaveDialog2"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void eachDialogStartsInTheFolderOfItsLastUse()
    {
        QFETCH(QString, dialog);
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("chosen.vpr"));
        writeLinesFile(file, {QStringLiteral("1")});
        // The temporary folder may be reached through a symbolic link, so both sides are compared
        // in canonical form. A path that does not exist would give an empty text here, hence the
        // folder is kept until the end of the test.
        const QString canonical = QFileInfo(folder.path()).canonicalFilePath();
        {
            // The inner block destroys this window before the next one is built, like the end of a
            // run.
            TForm1 w;
            QFileDialog *d = TestFileDialogs::dialog(&w, dialog);
            // Makes sure that the dialog does not start in this folder already, or the last
            // comparison would hold without anything being remembered.
            QVERIFY(QFileInfo(d->directory().absolutePath()).canonicalFilePath() != canonical);
            answerNextFileDialog(file);
            // The dialog is run directly and no action of the window takes part, so remembering
            // the folder must not depend on what is done with the chosen file.
            QCOMPARE(d->exec(), int(QDialog::Accepted));
        }
        TForm1 next;
        QCOMPARE(QFileInfo(TestFileDialogs::dialog(&next, dialog)->directory().absolutePath()).canonicalFilePath(),
                 canonical);
    }

    void aStoredFolderThatIsGoneIsIgnored()
    {
        auto settings = SettingsStore::open();
        settings->setValue(QStringLiteral("OpenDialog1Folder"), QStringLiteral("/nonexistent-folder"));
        // Writes the value out to the file before the window is built, so that settings opened
        // separately can see it.
        settings->sync();
        TForm1 w;
        QVERIFY(w.OpenDialog1->directory().exists());
    }

    // With "All files" a data base file is still read as a data base, not as a workbook.
    void allFilesReadsADataBaseAsADataBase()
    {
        QTemporaryDir folder;
        // The extension is in capitals, so recognising the file must not depend on case either.
        const QString path = folder.filePath(QStringLiteral("measurements.VDB"));
        writeLinesFile(path, dataBaseLines({{"Time", "0", "0.5"}, {"Voltage", "1.5", "2.5"}}));
        TForm1 w;
        MessageRecorder messages;
        // The filter is passed by its index in the list, 8 for "All files (*)", which tells
        // nothing about the kind of file.
        answerNextFileDialog(path, int(w.OpenDialog1->nameFilters().indexOf(QStringLiteral("All files (*)"))));
        w.OpenActionExecute();
        QVERIFY2(messages.shown.isEmpty(), qPrintable(messages.last()));
        QCOMPARE(w.State.DbColCount, 2);
        // Items count from zero, so 1 is the second column, after Time.
        QCOMPARE(w.ComboBox1->itemText(1), QStringLiteral("Voltage"));
    }

    // A name completed from the list and accepted with Enter leaves no popup behind.
    void noCompletionIsLeftOverTheWindow()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("measurements.vdb"));
        writeLinesFile(path, dataBaseLines({{"Time", "0"}}));
        TForm1 w;
        w.show();
        w.OpenDialog1->setDirectory(folder.path());
        QAbstractItemView *popup = nullptr;
        bool shown = false;
        // The handler runs while OpenActionExecute below is waiting in the dialog, and it leaves
        // its findings in popup and shown for the checks afterwards.
        onNextFileDialog([&](QFileDialog *d) {
            // This is the object name that Qt's own dialog gives its name field; a native dialog
            // of the platform has no such child.
            auto *edit = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(edit && edit->completer());
            // Filter 1 is the data base filter, so the .vdb file is among the names listed.
            d->selectNameFilter(d->nameFilters().value(1));
            popup = edit->completer()->popup();
            edit->setFocus();
            QTest::keyClicks(edit, QStringLiteral("meas"));
            // The folder is listed in the background: ask again until the name is offered.
            QCompleter *completer = edit->completer();
            // Waits up to three seconds and lets events run in between; every try sets the prefix
            // and asks for completion again, since a single request could come before the folder
            // has been read.
            shown = QTest::qWaitFor(
                [completer, popup] {
                    completer->setCompletionPrefix(QStringLiteral("meas"));
                    completer->complete();
                    return popup->isVisible();
                },
                3000);
            // The full path replaces the typed letters, so Enter accepts this file whichever
            // completion was offered.
            edit->setText(path);
            QTest::keyClick(edit, Qt::Key_Return);
        });
        w.OpenActionExecute();
        // This check must come before the next one: if the handler gave up early, popup is still
        // null, and shown is false and ends the test here.
        QVERIFY2(shown, "the completion was never offered");
        QVERIFY(!popup->isVisible());
        // One column was read, so Enter did accept the file and the dialog was not merely closed.
        QCOMPARE(w.State.DbColCount, 1);
    }
};

VESPRAL_APP_TEST_MAIN(TestFileDialogs)
#include "tst_filedialogs.moc"

// Constructions made since the last save or open are not dropped silently: Exit, closing the
// window, Open data base and Open project ask "Save changes to the project?".
#include "AppTestMain.h"
#include "GraphWindowFixture.h"
#include "TestSupport.h"

#include "app/UnsavedChanges.h"
#include "core/base/AppError.h"

#include <QClipboard>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(UnsavedChanges::Answer)

namespace {

using Answer = UnsavedChanges::Answer;

// What the user does after the question: close the window, open a data base or project through
// its dialog, paste a table, or drop a file on the window.
enum class Step { Exit, Close, OpenDataBase, OpenProject, Paste, OpenByName };

// Only OpenByName reads the file argument; the other routes get their input from a dialog or the
// clipboard, or need none.
void take(TForm1 &w, Step step, const QString &file = {})
{
    switch (step) {
    case Step::Exit: w.ExitActionExecute(); break;
    case Step::Close: w.close(); break;
    case Step::OpenDataBase: runGuarded([&] { w.OpenActionExecute(); }); break;
    case Step::OpenProject: runGuarded([&] { w.OpenProjectActionExecute(); }); break;
    case Step::Paste: runGuarded([&] { w.PasteTableActionExecute(); }); break;
    case Step::OpenByName: runGuarded([&] { w.openByKind({file, OpenRule::Route::Drop}); }); break;
    }
}

// How the save the user chose does not happen.
enum class Unsaved { Cancelled, FailsInTheDialog, FailsOnTheProjectName };

} // namespace

class TestUnsavedChanges : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    int asked_ = 0;

    // Two columns of 30 rows. The checks for 30 curve points and a column count of 2 depend on
    // these sizes.
    static QList<GraphColumn> columns()
    {
        return {{QStringLiteral("t"), numberTexts(30, [](int i) { return double(i); })},
                {QStringLiteral("x"), numberTexts(30, [](int i) { return std::sin(i * 0.2); })}};
    }

    // The answer is captured by value because the lambda is called after this method has returned.
    // It also holds this, so it must not stay installed beyond the test object; cleanup() removes
    // it.
    void answerWith(Answer answer)
    {
        UnsavedChanges::setAsker([this, answer](QWidget *, bool) {
            ++asked_;
            return answer;
        });
    }

private Q_SLOTS:
    void init() { asked_ = 0; }
    void cleanup() { UnsavedChanges::setAsker({}); }

    void eachAnswer_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<UnsavedChanges::Answer>("answer");
        // Four routes with three answers each make 12 rows. The step travels as an int and is cast
        // back in the test.
        for (const auto &[name, step] : {std::pair{"Exit", Step::Exit}, std::pair{"close", Step::Close},
                                         std::pair{"Open data base", Step::OpenDataBase},
                                         std::pair{"Open project", Step::OpenProject}}) {
            QTest::addRow("%s, cancel", name) << int(step) << Answer::Cancel;
            QTest::addRow("%s, discard", name) << int(step) << Answer::Discard;
            QTest::addRow("%s, save", name) << int(step) << Answer::Save;
        }
    }

    void eachAnswer()
    {
        QFETCH(int, step);
        QFETCH(UnsavedChanges::Answer, answer);
        MessageRecorder messages;
        GraphWindow g(columns());
        TForm1 &w = *g.w;
        w.show();
        w.RadioButton3->setChecked(true);
        g.construct(1);
        // The question depends on this state: an unmodified document closes without asking, as
        // noQuestionWhenNothingChanged shows.
        QVERIFY(w.document().isModified());
        // The directory is shared by all rows, so step and answer are both in the name (Close
        // gives "saved-1-" and the answer's number). Otherwise a file saved by one row would spoil
        // the existence check of another.
        const QString project = dir_.filePath(QStringLiteral("saved-%1-%2.vpr").arg(step).arg(int(answer)));
        QFile::remove(project);

        answerWith(answer);
        bool openDialogShown = false;
        const bool opening = Step(step) == Step::OpenDataBase || Step(step) == Step::OpenProject;
        // Cancel keeps everything; the others go on with what the user asked for.
        const bool goesOn = answer != Answer::Cancel;
        // Only the dialogs that will open are answered: a waiting answer would take the next one.
        if (answer == Answer::Save) {
            // No project name yet: Save project asks for one first.
            answerNextFileDialog(project, -1, [&] {
                // The open dialog's handler is queued from the save dialog's callback, since the
                // save dialog comes first and would otherwise take it.
                if (opening)
                    onNextFileDialog([&](QFileDialog *dialog) {
                        openDialogShown = true;
                        dialog->reject();
                    });
            });
        } else if (opening && goesOn) {
            onNextFileDialog([&](QFileDialog *dialog) {
                openDialogShown = true;
                dialog->reject();
            });
        }
        take(w, Step(step));
        QCOMPARE(asked_, 1);
        if (opening) {
            // With Cancel both sides are false from the start, so this passes at once; the wait of
            // up to 2 s serves the rows that expect a dialog.
            QTRY_COMPARE_WITH_TIMEOUT(openDialogShown, goesOn, 2000);
            // Even after Discard the curve stays, because the open dialog was rejected and nothing
            // was loaded.
            QCOMPARE(w.Series1->dataCount(), 30);
        } else {
            QCOMPARE(w.isVisible(), !goesOn);
        }
        QCOMPARE(QFile::exists(project), answer == Answer::Save);
        // Discard leaves the document modified: it lets the route go on but does not mark the work
        // as saved.
        QCOMPARE(w.document().isModified(), answer != Answer::Save);
        QCOMPARE(messages.shown.size(), 0);
    }

    // Save chosen, then its dialog cancelled or its write failing: the question's route goes no
    // further, and the window, the curve, the history and the unsaved state all stay.
    void saveThatDoesNotHappenKeepsTheWork_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("unsaved");
        for (const auto &[name, step] : {std::pair{"Exit", Step::Exit}, std::pair{"close", Step::Close},
                                         std::pair{"Open data base", Step::OpenDataBase},
                                         std::pair{"Open project", Step::OpenProject},
                                         std::pair{"Paste table", Step::Paste},
                                         std::pair{"drop", Step::OpenByName}}) {
            QTest::addRow("%s, save cancelled", name) << int(step) << int(Unsaved::Cancelled);
            QTest::addRow("%s, save as fails", name) << int(step) << int(Unsaved::FailsInTheDialog);
            QTest::addRow("%s, save fails", name) << int(step) << int(Unsaved::FailsOnTheProjectName);
        }
    }

    void saveThatDoesNotHappenKeepsTheWork()
    {
        QFETCH(int, step);
        QFETCH(int, unsaved);
        MessageRecorder messages;
        GraphWindow g(columns());
        TForm1 &w = *g.w;
        w.show();
        w.RadioButton3->setChecked(true);
        g.construct(1);
        // The folder is never created, so a write to this path fails.
        const QString unwritable = dir_.filePath(QStringLiteral("missing-folder/work.vpr"));
        if (Unsaved(unsaved) == Unsaved::FailsOnTheProjectName) {
            // The project has a name that can no longer be written.
            QVERIFY_THROWS_EXCEPTION(AppError, w.document().saveProject(unwritable));
            // The failed save keeps the name. The next save therefore goes straight to it without
            // a dialog, which is why this case queues no dialog handler below.
            QCOMPARE(w.document().projectFileName(), unwritable);
        }
        QVERIFY(w.document().isModified());
        const QStringList history = w.State.History;
        const QString other = dir_.filePath(QStringLiteral("other.vdb"));
        writeLinesFile(other, QStringList{"1", "2"} + QStringList(31, QStringLiteral("-1")) + QStringList{"z", "5"});
        // Paste and drop need something to load: had the route gone on, this table or the file
        // above would have replaced the "t" checked in cell (0, 0).
        QGuiApplication::clipboard()->setText(QStringLiteral("p\tq\n1\t2\n"));

        answerWith(Answer::Save);
        bool saveDialogShown = false;
        if (Unsaved(unsaved) != Unsaved::FailsOnTheProjectName) {
            onNextFileDialog([&](QFileDialog *dialog) {
                // Recording the mode, not just that a dialog appeared, keeps an open dialog from
                // passing as the save dialog.
                saveDialogShown = dialog->acceptMode() == QFileDialog::AcceptSave;
                if (Unsaved(unsaved) == Unsaved::Cancelled) {
                    dialog->reject();
                    return;
                }
                if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                    edit->setText(unwritable);
                // accept() is protected in QFileDialog but public in QDialog; the call is virtual,
                // so the file dialog's own version still runs.
                static_cast<QDialog *>(dialog)->accept();
            });
        }
        // An open dialog after the save would be the fault: it is closed, so that the case fails
        // instead of waiting for an answer.
        bool openDialogShown = false;
        // take() does not return while a dialog is open, but the timer still fires in that
        // dialog's event loop, every 300 ms.
        QTimer watchdog;
        watchdog.setInterval(300);
        connect(&watchdog, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            // A save dialog is left alone here, as its own handler answers it.
            if (dialog && dialog->acceptMode() == QFileDialog::AcceptOpen) {
                openDialogShown = true;
                dialog->reject();
            }
        });
        watchdog.start();
        take(w, Step(step), other);
        watchdog.stop();
        QCOMPARE(asked_, 1);
        QCOMPARE(saveDialogShown, Unsaved(unsaved) != Unsaved::FailsOnTheProjectName);
        QVERIFY(!openDialogShown);
        QVERIFY(w.isVisible());
        QCOMPARE(w.Series1->dataCount(), 30);
        QCOMPARE(w.State.History, history);
        QCOMPARE(w.StringGrid1->cells().cell(0, 0), QStringLiteral("t"));
        QCOMPARE(w.State.DbColCount, std::int64_t(2));
        QVERIFY(w.document().isModified());
        QVERIFY(!QFile::exists(unwritable));
        // Cancelling is the user's choice and shows no message; a failed write is reported exactly
        // once.
        if (Unsaved(unsaved) == Unsaved::Cancelled) {
            QCOMPARE(messages.shown.size(), 0);
        } else {
            QCOMPARE(messages.shown.size(), 1);
            QVERIFY2(messages.last().startsWith(QStringLiteral("Cannot create file")), qPrintable(messages.last()));
        }
    }

    void noQuestionWhenNothingChanged()
    {
        GraphWindow g(columns());
        TForm1 &w = *g.w;
        w.show();
        // Had the question been asked, Cancel would have kept the window open, so both checks
        // below would fail.
        answerWith(Answer::Cancel);
        w.ExitActionExecute();
        QCOMPARE(asked_, 0);
        QVERIFY(!w.isVisible());
    }

    void aSavedProjectAsksNoMore()
    {
        MessageRecorder messages;
        GraphWindow g(columns());
        TForm1 &w = *g.w;
        w.show();
        w.RadioButton3->setChecked(true);
        g.construct(1);
        // Queued first, because the save action waits in its dialog until it is answered.
        answerNextFileDialog(dir_.filePath(QStringLiteral("named.vpr")));
        runGuarded([&] { w.SaveProjectasActionExecute(); });
        answerWith(Answer::Cancel);
        w.ExitActionExecute();
        QCOMPARE(asked_, 0);
        QVERIFY(!w.isVisible());
    }

    void theMessageBoxInBothLanguages_data()
    {
        QTest::addColumn<bool>("russian");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("discard");
        QTest::newRow("English") << false << "Save changes to the project?" << "Discard";
        QTest::newRow("Russian") << true << "Сохранить изменения в проекте?" << "Не сохранять";
    }

    void theMessageBoxInBothLanguages()
    {
        QFETCH(bool, russian);
        QFETCH(QString, question);
        QFETCH(QString, discard);
        QString shown;
        // The message box blocks its caller, so the zero timer is set beforehand and fires inside
        // the box's event loop, where it reads the texts and clicks.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            shown = box->text();
            // Found by its standard role and not by its text, so the same code serves both
            // languages and the label can be checked.
            QAbstractButton *button = box->button(QMessageBox::Discard);
            QCOMPARE(button->text(), discard);
            button->click();
        });
        QCOMPARE(UnsavedChanges::askWithMessageBox(nullptr, russian), Answer::Discard);
        QCOMPARE(shown, question);
    }
};

VESPRAL_APP_TEST_MAIN(TestUnsavedChanges)
#include "tst_unsavedchanges.moc"

// Constructions made since the last save or open are not dropped silently: Exit, closing the
// window, Open data base and Open project ask "Save changes to the project?".
#include "AppTestMain.h"
#include "GraphWindowFixture.h"
#include "TestSupport.h"

#include "app/UnsavedChanges.h"

#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(UnsavedChanges::Answer)

namespace {

using Answer = UnsavedChanges::Answer;

// What the user does after the question: close the window or open a data base or project.
enum class Step { Exit, Close, OpenDataBase, OpenProject };

void take(TForm1 &w, Step step)
{
    switch (step) {
    case Step::Exit: w.ExitActionExecute(); break;
    case Step::Close: w.close(); break;
    case Step::OpenDataBase: runGuarded([&] { w.OpenActionExecute(); }); break;
    case Step::OpenProject: runGuarded([&] { w.OpenProjectActionExecute(); }); break;
    }
}

} // namespace

class TestUnsavedChanges : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    int asked_ = 0;

    static QList<GraphColumn> columns()
    {
        return {{QStringLiteral("t"), numberTexts(30, [](int i) { return double(i); })},
                {QStringLiteral("x"), numberTexts(30, [](int i) { return std::sin(i * 0.2); })}};
    }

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
        QVERIFY(w.document().isModified());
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
            QTRY_COMPARE_WITH_TIMEOUT(openDialogShown, goesOn, 2000);
            QCOMPARE(w.Series1->dataCount(), 30);
        } else {
            QCOMPARE(w.isVisible(), !goesOn);
        }
        QCOMPARE(QFile::exists(project), answer == Answer::Save);
        QCOMPARE(w.document().isModified(), answer != Answer::Save);
        QCOMPARE(messages.shown.size(), 0);
    }

    void noQuestionWhenNothingChanged()
    {
        GraphWindow g(columns());
        TForm1 &w = *g.w;
        w.show();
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
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            shown = box->text();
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

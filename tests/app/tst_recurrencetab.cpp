// The Recurrence tab on the delay portrait of an example: its numbers against the analysis of
// the same samples, the sweep's click setting epsilon, a window chosen on the Graph, the test's
// verdict, and the page after the delay portrait's.
#include "AppTestMain.h"
#include "TestSupport.h"

#include "app/DelayPortraitTab.h"
#include "app/Main.h"
#include "app/RecurrenceTab.h"
#include "core/analysis/Rqa.h"

#include <qcustomplot.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString exampleBase = QStringLiteral(VESPRAL_SOURCE_DIR "/examples/convection.vdb");
}

class TestRecurrenceTab : public QObject
{
    Q_OBJECT

    std::unique_ptr<TForm1> w;
    std::unique_ptr<MessageRecorder> messages_;

    RecurrenceTab &tab() const { return *w->recurrenceTab(); }
    template <class T>
    T *control(const char *name) const
    {
        return w->findChild<T *>(QString::fromLatin1(name));
    }
    void constructPortrait()
    {
        w->openStartFile(exampleBase);
        w->ComboBox5->setCurrentIndex(1);
        w->RadioButton8->setChecked(true); // no smoothing
        w->delayPortraitTab()->construct();
        QVERIFY(w->delayPortraitTab()->portrait().stands());
    }

private Q_SLOTS:
    void init()
    {
        messages_ = std::make_unique<MessageRecorder>();
        w = std::make_unique<TForm1>();
    }
    void cleanup()
    {
        w.reset();
        messages_.reset();
    }

    void pageFollowsTheDelayPortrait()
    {
        // After the delay portrait and the invariants.
        const int delay = w->PageControl1->indexOf(w->TabSheet6);
        QCOMPARE(delay, w->PageControl1->indexOf(w->TabSheet5) + 1);
        QCOMPARE(w->PageControl1->widget(delay + 1)->objectName(), QStringLiteral("TabSheet7"));
        QCOMPARE(w->PageControl1->tabText(delay + 1), QStringLiteral("Recurrence"));
    }

    // Without a delay portrait there is nothing to analyse: a message, no result.
    void needsThePortrait()
    {
        QVERIFY(!tab().compute());
        QVERIFY(!tab().result());
        QVERIFY(messages_->last().contains(QStringLiteral("delay portrait")));
    }

    // The tab's measures are those of the column's samples at the portrait's tau; the table,
    // copied as text, carries every convention.
    void measuresOfThePortraitsColumn()
    {
        constructPortrait();
        control<QSpinBox>("SpinRqaTheiler")->setValue(4);
        control<QCheckBox>("CheckBoxRqaBorder")->setChecked(false);
        control<QSpinBox>("SpinRqaSweepCount")->setValue(32);
        control<QCheckBox>("CheckBoxRqaWindows")->setChecked(true);
        control<QSpinBox>("SpinRqaWindowLength")->setValue(800);
        control<QSpinBox>("SpinRqaWindowStep")->setValue(400);
        QVERIFY(tab().compute());
        const DelayPortrait &portrait = w->delayPortraitTab()->portrait();
        const TArray x = portrait.recurrenceSeries(false);
        const rqa::Settings s = tab().settings();
        QCOMPARE(s.tau, portrait.tau());
        QCOMPARE(s.dimension, std::size_t(portrait.choice().dimension));
        const rqa::Measures expected = rqa::measure(x.data(), x.size(), s);
        const rqa::AnalysisResult &result = *tab().result();
        QCOMPARE(result.measures.DET, expected.DET);
        QCOMPARE(result.measures.vertical, expected.vertical);
        QCOMPARE(result.sweep.epsilon.size(), std::size_t(32));
        QVERIFY(!result.windows.empty());
        const QString text = tab().measuresText();
        for (const char *words : {"Theiler window 4", "border lines left out", "lmin = 2", "RR fixed at 5 %", "maximum norm", "DET\t"})
            QVERIFY2(text.contains(QLatin1String(words)), qPrintable(text));

        // A click on the sweep sets epsilon to that threshold, as a distance.
        const double chosen = result.sweep.epsilon[10];
        tab().chooseEpsilon(chosen);
        QVERIFY(control<QRadioButton>("RadioRqaEpsilon")->isChecked());
        QCOMPARE(tab().result()->measures.epsilon, control<QDoubleSpinBox>("SpinRqaEpsilon")->value());
        QVERIFY(std::fabs(tab().result()->measures.epsilon - chosen) < 1e-6);

        // A chosen window names its samples and is marked on the Graph.
        QSignalSpy chosenWindow(&tab(), &RecurrenceTab::windowChosen);
        tab().chooseWindow(2);
        QCOMPARE(chosenWindow.size(), 1);
        const rqa::Window &third = tab().result()->windows[2];
        QCOMPARE(chosenWindow[0][0].value<std::size_t>(), third.first);
        QCOMPARE(chosenWindow[0][1].value<std::size_t>(), third.first + third.samples - 1);
        const auto *mark = w->Chart1->findChild<QCPItemRect *>(QStringLiteral("RqaWindowMark"));
        QVERIFY(mark && mark->visible());
        const double span = double(x.size() - 1);
        QCOMPARE(mark->topLeft->coords().x(), double(third.first) / span);
    }

    // Cancel in the progress dialog ends the run and leaves the last results as they were.
    void cancelKeepsTheLastResults()
    {
        constructPortrait();
        QVERIFY(tab().compute());
        const rqa::Measures before = tab().result()->measures;
        const QString table = tab().measuresText();
        // Windows of 1000 points one apart: thousands of runs, long enough to be cancelled.
        control<QCheckBox>("CheckBoxRqaWindows")->setChecked(true);
        control<QSpinBox>("SpinRqaWindowLength")->setValue(1000);
        control<QSpinBox>("SpinRqaWindowStep")->setValue(1);
        control<QSpinBox>("SpinRqaTheiler")->setValue(9);
        bool cancelled = false;
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, this, [&] {
            for (auto *dialog : w->findChildren<QProgressDialog *>(QStringLiteral("LoadProgressDialog")))
                if (auto *button = dialog->findChild<QPushButton *>(); button && !cancelled) {
                    button->click();
                    cancelled = true;
                }
        });
        poll.start();
        QVERIFY(!tab().compute());
        QVERIFY(cancelled);
        QCOMPARE(tab().result()->measures.vertical, before.vertical);
        QVERIFY(tab().result()->windows.empty());
        QCOMPARE(tab().measuresText(), table);
    }

    // The surrogate test says what it found, with its seed and the spectrum's error.
    void surrogateVerdict()
    {
        constructPortrait();
        control<QComboBox>("ComboRqaStatistic")->setCurrentIndex(3); // time-reversal asymmetry
        control<QSpinBox>("SpinRqaSurrogates")->setValue(19);
        control<QSpinBox>("SpinRqaSeed")->setValue(7);
        QVERIFY(tab().testSurrogates());
        const surrogate::TestResult &test = *tab().test();
        QCOMPARE(test.surrogates.size(), std::size_t(19));
        QCOMPARE(test.seed, std::uint64_t(7));
        const QString verdict = tab().verdictText();
        QVERIFY2(verdict.contains(QStringLiteral("time-reversal asymmetry")) && verdict.contains(QStringLiteral("seed 7")),
                 qPrintable(verdict));
        QVERIFY(verdict.startsWith(test.rejected ? QStringLiteral("rejected") : QStringLiteral("not rejected")));
    }
};

VESPRAL_APP_TEST_MAIN(TestRecurrenceTab)
#include "tst_recurrencetab.moc"

// The Spectrum tab as a user drives it: a table of two sines on whole bins with a time column,
// the peaks it lists and the curve it draws against their closed forms, the spectrogram's
// image, and a time column it refuses.
#include "OpenedWindow.h"

#include "app/Localisation.h"
#include "app/SettingsStore.h"
#include "app/SpectrumTab.h"
#include "app/VespralChart.h"
#include "core/base/NumberText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

#include <cmath>

namespace {

constexpr int kValues = 1024;
constexpr double kStep = 0.01; // seconds

// Two sines on whole bins of a 256-value segment (and of the 1024-value series): 16/256 and
// 40/256 cycles per value, amplitudes 2 and 0.5.
QList<QStringList> sineTable(double unevenAt = -1)
{
    QStringList time{QStringLiteral("t, s")}, signal{QStringLiteral("signal")};
    const long double pi = std::acos(-1.0L);
    for (int k = 0; k < kValues; ++k) {
        time << QString::number(k == unevenAt ? k * kStep + 0.5 : k * kStep, 'g', 17);
        signal << QString::number(double(2 * std::sin(2 * pi * 16 * k / 256) + 0.5 * std::sin(2 * pi * 40 * k / 256 + 1)),
                                  'g', 17);
    }
    return {time, signal};
}

} // namespace

class TestSpectrumTab : public QObject
{
    Q_OBJECT

private slots:
    // Welch with segments of 256 and the periodogram of the 1024 values find the two sines at
    // 6.25 Hz and 15.625 Hz (periods 0.16 s and 0.064 s); the periodogram's curve holds A^2 / 2 of
    // power in each of the two bins, and nothing else above rounding.
    void peaksAndPowersOfTwoSines_data()
    {
        QTest::addColumn<bool>("periodogram");
        QTest::addRow("welch") << false;
        QTest::addRow("periodogram") << true;
    }
    void peaksAndPowersOfTwoSines()
    {
        QFETCH(bool, periodogram);
        OpenedWindow opened(sineTable());
        SpectrumTab &tab = *opened.w->spectrumTab();
        tab.SpectrumColumn->setCurrentIndex(1);
        tab.SpectrumTimeUnits->setChecked(true);
        tab.SpectrumTimeColumn->setCurrentIndex(0);
        tab.SpectrumSegment->setCurrentIndex(tab.SpectrumSegment->findText(QStringLiteral("256")));
        (periodogram ? tab.SpectrumPeriodogram : tab.SpectrumWelch)->setChecked(true);
        tab.SpectrumDetrendNone->setChecked(true);
        // A linear power axis keeps the bins whose power is 0.
        tab.SpectrumLogPower->setChecked(false);
        QTest::mouseClick(tab.SpectrumConstruct, Qt::LeftButton);
        QVERIFY(tab.result().has_value());

        QVERIFY(tab.SpectrumPeaks->rowCount() >= 2);
        QCOMPARE(tab.SpectrumPeaks->item(0, 0)->text(), NumberText::formatGeneral(6.25));
        QCOMPARE(tab.SpectrumPeaks->item(0, 1)->text(), NumberText::formatGeneral(0.16));
        QCOMPARE(tab.SpectrumPeaks->item(1, 0)->text(), NumberText::formatGeneral(15.625));
        QCOMPARE(tab.SpectrumPeaks->item(1, 1)->text(), NumberText::formatGeneral(0.064));

        const QCPGraph *graph = tab.chart()->graph(0);
        const int bins = (periodogram ? kValues : 256) / 2 + 1;
        QCOMPARE(graph->data()->size(), bins);
        const double df = 1.0 / ((bins - 1) * 2 * kStep);
        QCOMPARE(graph->data()->at(1)->key, df);
        if (periodogram) {
            for (int k = 0; k < bins; ++k) {
                const double power = graph->data()->at(k)->value * df;
                const double expected = k == 64 ? 2.0 : k == 160 ? 0.125 : 0.0;
                QVERIFY2(std::abs(power - expected) <= 1e-12, qPrintable(QStringLiteral("bin %1: %2").arg(k).arg(power)));
            }
        }
        QVERIFY(tab.SpectrumNote->text().contains(periodogram ? QStringLiteral("Periodogram of 1024 values")
                                                               : QStringLiteral("Welch: 7 segments of 256")));
    }

    // The spectrogram: segments of a quarter of the spectrum's, at a step of half of theirs,
    // across the time column's span, the strongest sine the brightest row.
    void spectrogramSpansTheTimes()
    {
        OpenedWindow opened(sineTable());
        SpectrumTab &tab = *opened.w->spectrumTab();
        tab.SpectrumTimeUnits->setChecked(true);
        tab.SpectrumTimeColumn->setCurrentIndex(0);
        tab.SpectrumSegment->setCurrentIndex(tab.SpectrumSegment->findText(QStringLiteral("256")));
        tab.SpectrumGram->setChecked(true);
        QTest::mouseClick(tab.SpectrumConstruct, Qt::LeftButton);
        const spectrum::Spectrogram &gram = tab.result()->spectrogram;
        // Segments of 64 at a step of 32 over 1024 values: 31 columns.
        QCOMPARE(gram.segmentLength, std::size_t(64));
        QCOMPARE(gram.columns, std::size_t(31));
        auto *map = tab.chart()->findChild<QCPColorMap *>(QStringLiteral("SpectrogramMap"));
        QVERIFY(map && map->visible());
        QCOMPARE(map->data()->keySize(), 31);
        QCOMPARE(map->data()->valueSize(), 33);
        // Column centres from (0 + 63) / 2 to (960 + 1023) / 2 values, in seconds.
        QVERIFY(std::abs(map->data()->keyRange().lower - 31.5 * kStep) < 1e-12);
        QVERIFY(std::abs(map->data()->keyRange().upper - 991.5 * kStep) < 1e-12);
        for (std::size_t c = 0; c < gram.columns; ++c) {
            std::size_t brightest = 0;
            for (std::size_t k = 1; k < gram.bins; ++k)
                if (gram.at(c, k) > gram.at(c, brightest))
                    brightest = k;
            QCOMPARE(brightest, std::size_t(4)); // 16/256 = 4/64 cycles per value
        }
    }

    // A time column with one step out of line is refused with a message naming it and the row;
    // the spectrum drawn before stays.
    void anUnevenTimeColumnIsRefused()
    {
        OpenedWindow opened(sineTable(500));
        SpectrumTab &tab = *opened.w->spectrumTab();
        QTest::mouseClick(tab.SpectrumConstruct, Qt::LeftButton);
        QVERIFY(tab.result().has_value());
        const int drawn = tab.chart()->graph(0)->data()->size();
        tab.SpectrumTimeUnits->setChecked(true);
        tab.SpectrumTimeColumn->setCurrentIndex(0);
        MessageRecorder messages;
        QTest::mouseClick(tab.SpectrumConstruct, Qt::LeftButton);
        QVERIFY2(messages.last().contains(QStringLiteral("\"t, s\" is not evenly spaced: row 501")), qPrintable(messages.last()));
        QCOMPARE(tab.chart()->graph(0)->data()->size(), drawn);
        QVERIFY(tab.SpectrumConstruct->isEnabled());
    }

    // The tab follows the analysis tabs, named in the TabSheetN sequence, and its chart is among
    // the exported ones as B-sp.
    // A spectrum already drawn takes a new language at once, as the rest of the window does:
    // its note, the peaks' power and the axes of the view shown, and back.
    void aDrawnSpectrumSwitchesLanguage_data()
    {
        QTest::addColumn<bool>("spectrogram");
        QTest::addColumn<QString>("englishX");
        QTest::addColumn<QString>("russianX");
        QTest::addRow("spectrum") << false << QStringLiteral("Frequency, 1/s") << QStringLiteral("Частота, 1/s");
        QTest::addRow("spectrogram") << true << QStringLiteral("t, s") << QStringLiteral("t, s");
    }
    void aDrawnSpectrumSwitchesLanguage()
    {
        QFETCH(bool, spectrogram);
        QFETCH(QString, englishX);
        QFETCH(QString, russianX);
        OpenedWindow opened(sineTable());
        TForm1 &w = *opened.w;
        SpectrumTab &tab = *w.spectrumTab();
        tab.SpectrumColumn->setCurrentIndex(1);
        tab.SpectrumTimeUnits->setChecked(true);
        tab.SpectrumTimeColumn->setCurrentIndex(0);
        tab.SpectrumSegment->setCurrentIndex(tab.SpectrumSegment->findText(QStringLiteral("256")));
        tab.SpectrumWelch->setChecked(true);
        tab.SpectrumGram->setChecked(spectrogram);
        QTest::mouseClick(tab.SpectrumConstruct, Qt::LeftButton);
        QVERIFY(tab.result().has_value());
        const QString englishNote = tab.SpectrumNote->text();
        QVERIFY(englishNote.startsWith(QStringLiteral("Welch: 7 segments of 256")));
        QCOMPARE(tab.chart()->xAxis->label(), englishX);

        const auto switchTo = [&w](const char *code, Localisation::Language language) {
            w.LanguageCode = QString::fromLatin1(code);
            Localisation::applyLanguage(language);
        };
        switchTo(SettingsStore::russian, Localisation::Language::Russian);
        QVERIFY2(tab.SpectrumNote->text().startsWith(QStringLiteral("Уэлч: 7 сегм. по 256")), qPrintable(tab.SpectrumNote->text()));
        QVERIFY(tab.SpectrumNote->text().contains(QStringLiteral("Шаг частоты")));
        QVERIFY(tab.SpectrumPeaks->item(0, 0)->toolTip().startsWith(QStringLiteral("Мощность ")));
        QCOMPARE(tab.chart()->xAxis->label(), russianX);
        QCOMPARE(tab.chart()->yAxis->label(), spectrogram ? QStringLiteral("Частота, 1/s")
                                                          : QStringLiteral("Спектральная плотность мощности"));

        switchTo(SettingsStore::english, Localisation::Language::English);
        QCOMPARE(tab.SpectrumNote->text(), englishNote);
        QVERIFY(tab.SpectrumPeaks->item(0, 0)->toolTip().startsWith(QStringLiteral("Power ")));
        QCOMPARE(tab.chart()->xAxis->label(), englishX);
    }

    void theTabAndItsPicture()
    {
        TForm1 window;
        const QTabWidget *pages = window.PageControl1;
        QStringList order;
        for (int i = 0; i < pages->count(); ++i)
            order.append(pages->widget(i)->objectName());
        QCOMPARE(order, QStringList({"TabSheet1", "TabSheet2", "TabSheet3", "TabSheet4", "TabSheet5", "TabSheet6",
                                     "TabSheet7", "TabSheet8"}));
        QCOMPARE(window.TabSheet8->objectName(), QStringLiteral("TabSheet8"));
        QVERIFY(window.exportedCharts().contains(window.spectrumTab()->chart()));
        QCOMPARE(window.chartStems().value(window.exportedCharts().indexOf(window.spectrumTab()->chart())),
                 QStringLiteral("-sp"));
    }
};

QTEST_MAIN(TestSpectrumTab)
#include "tst_spectrumtab.moc"

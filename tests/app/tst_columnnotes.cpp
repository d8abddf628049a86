// A curve drawn from a column with empty cells says so: cut at the first one (the values below
// it are not used), or, with "Skip empty cells in columns", every value in row order with its
// own row's time. The CO2 record's first weeks: row 7 is empty, and row 10.
#include "AppTestMain.h"

#include "app/ColumnNote.h"
#include "app/EmptyCellsOption.h"
#include "app/Main.h"
#include "app/Options.h"
#include "app/StringGrid.h"
#include "app/VespralChart.h"
#include "core/data/ColumnExtraction.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

namespace {

const QString kFixture = QStringLiteral(VESPRAL_TEST_DATA "/texttables/co2-weeks.csv");
const QList<double> kTimes{1958.2382, 1958.2574, 1958.2765, 1958.2957, 1958.3149, 1958.334,
                           1958.3532, 1958.3723, 1958.3915, 1958.4107, 1958.4298, 1958.449};
const QList<double> kCo2{316.1, 317.3, 317.6, 317.5, 316.4, 316.9, 317.5, 317.9, 316.1, 315.6};

QString noteOf(const TForm1 &w, const char *name) { return w.findChild<QLabel *>(QLatin1String(name))->text(); }

QString columnTip(TForm1 &w, int column)
{
    return w.StringGrid1->model()->headerData(column, Qt::Horizontal, Qt::ToolTipRole).toString();
}

// The read-out over the curve's first point.
QString readoutOverFirstPoint(VespralChart *chart, QCPAbstractPlottable *plottable, double key, double value)
{
    chart->replot();
    const QPoint at(qRound(plottable->keyAxis()->coordToPixel(key)), qRound(plottable->valueAxis()->coordToPixel(value)));
    chart->showReadoutAt(at);
    return chart->readoutText();
}

} // namespace

class TestColumnNotes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup()
    {
        if (Form4)
            Form4->SkipEmptyCellsBox->setChecked(false);
        QLocale::setDefault(QLocale::c());
    }

    void noteTexts_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("russian");
        QTest::addColumn<ColumnCut>("cut");
        QTest::addColumn<QString>("note");
        const ColumnCut co2{EmptyCells::EndColumn, 6, 2284, 7};
        QTest::newRow("cut, English") << "en_US" << false << co2
                                      << "6 of 2,284 values: the column has an empty cell in row 7";
        QTest::newRow("cut, Russian") << "ru_RU" << true << co2
                                      << QStringLiteral("6 из 2\u00A0284 значений: в столбце пустая ячейка в строке 7");
        QTest::newRow("skipped") << "en_US" << false << ColumnCut{EmptyCells::Skip, 2225, 2284, 7}
                                 << "2,225 values: 59 empty cells skipped, the first in row 7";
        QTest::newRow("nothing to tell") << "en_US" << false << ColumnCut{EmptyCells::EndColumn, 2284, 2284, 0}
                                         << QString();
        QTest::newRow("empty cells at the end only, skipping") << "en_US" << false
                                                               << ColumnCut{EmptyCells::Skip, 10, 10, 0} << QString();
    }
    void noteTexts()
    {
        QFETCH(QString, locale);
        QFETCH(bool, russian);
        QFETCH(ColumnCut, cut);
        QFETCH(QString, note);
        QLocale::setDefault(QLocale(locale));
        QCOMPARE(ColumnNote::text(cut, russian ? Localisation::Language::Russian : Localisation::Language::English),
                 note);
    }

    void everyTabTellsWhereTheColumnIsCut()
    {
        TForm1 w;
        w.show(); // the show step gives the language its start
        w.openStartFile(kFixture);
        const QString note = QStringLiteral("6 of 12 values: the column has an empty cell in row 7");

        w.consGraphClick();
        QCOMPARE(w.Series1->dataCount(), 6);
        QCOMPARE(noteOf(w, "GraphColumnNote"), note);
        QVERIFY(readoutOverFirstPoint(w.Chart1, w.Series1, 0, w.Series1->data()->at(0)->value).endsWith(note));
        QCOMPARE(columnTip(w, 1), QStringLiteral("co2\n") + note);
        QCOMPARE(columnTip(w, 0), QStringLiteral("time"));

        w.Button5Click();
        QCOMPARE(noteOf(w, "PhaseColumnNote"), note);
        // X the time, which has no empty cell; Y the CO2.
        w.ComboBox3->setCurrentIndex(0);
        w.ComboBox4->setCurrentIndex(1);
        w.Button6Click();
        QCOMPARE(noteOf(w, "PseudoPhaseColumnNote"), QStringLiteral("co2: ") + note);

        w.Button9->click();
        QVERIFY(w.Label22->text().endsWith(QLatin1Char('\n') + note));

        // The notes follow the language.
        Form4->RadioButton4->setChecked(true);
        const QString russian = QStringLiteral("6 из 12 значений: в столбце пустая ячейка в строке 7");
        QCOMPARE(noteOf(w, "GraphColumnNote"), russian);
        QCOMPARE(noteOf(w, "PhaseColumnNote"), russian);
        QCOMPARE(columnTip(w, 1), QStringLiteral("co2\n") + russian);
        Form4->RadioButton3->setChecked(true);
        QCOMPARE(noteOf(w, "GraphColumnNote"), note);
    }

    void aColumnWithoutEmptyCellsHasNoNote()
    {
        TForm1 w;
        w.openStartFile(kFixture);
        w.ComboBox1->setCurrentIndex(0);
        w.consGraphClick();
        QCOMPARE(w.Series1->dataCount(), 12);
        QCOMPARE(noteOf(w, "GraphColumnNote"), QString());
        QVERIFY(!readoutOverFirstPoint(w.Chart1, w.Series1, 0, w.Series1->data()->at(0)->value).contains(QLatin1String("values")));
    }

    void skippingEmptyCellsDrawsEveryValueWithItsRow()
    {
        TForm1 w;
        w.openStartFile(kFixture);
        Form4->SkipEmptyCellsBox->setChecked(true);
        w.consGraphClick();
        QCOMPARE(noteOf(w, "GraphColumnNote"), QStringLiteral("10 values: 2 empty cells skipped, the first in row 7"));
        // Every value in row order, normalised by the largest.
        QCOMPARE(w.Series1->dataCount(), kCo2.size());
        for (int k = 0; k < kCo2.size(); ++k)
            QCOMPARE(w.Series1->data()->at(k)->value, kCo2[k] / 317.9);
        // And each keeps the time of its own row: rows 7 and 10 are not there.
        const AnalysisState &state = w.document().state();
        const TArray times = readColumnAtRows(w.document().cells(), 0, state.SampleRows, state.PointCount);
        QList<double> expected = kTimes;
        expected.removeAt(9);
        expected.removeAt(6);
        QCOMPARE(QList<double>(times.begin(), times.end()), expected);

        // The pseudo-phase portrait pairs the values of one row: time and CO2 of the same week.
        w.ComboBox3->setCurrentIndex(0);
        w.ComboBox4->setCurrentIndex(1);
        w.Button6Click();
        QCOMPARE(w.document().portraitSamples(), kCo2.size());

        // The option is kept.
        QVERIFY(EmptyCellsOption::stored() == EmptyCells::Skip);
    }
};

VESPRAL_APP_TEST_MAIN(TestColumnNotes)
#include "tst_columnnotes.moc"

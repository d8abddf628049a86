// Cell-text cleaning, the maximum and normalisation helpers, and the locale-aware number text.
#include "core/base/AppError.h"
#include "core/base/NumberText.h"
#include "core/numlib/Numlib.h"

#include <QRandomGenerator>
#include <QtTest>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>

// Follows a cell's text through ProbelDel, TchkVZpt and NumberText::parse to a number, a series
// through Maxa and Normir, and a number back to text through formatGeneral. Where a function takes
// no separator it goes by QLocale's default, so such tests set that default first.
class TestNumlib : public QObject
{
    Q_OBJECT

    static QLocale english() { return QLocale(QLocale::English, QLocale::UnitedStates); }
    // The German locale writes a decimal comma, the English one a point. Both are named with their
    // country, so the machine's own settings play no part.
    static QLocale german() { return QLocale(QLocale::German, QLocale::Germany); }

private Q_SLOTS:
    // The default locale is shared by the whole process. QtTest calls this after each test
    // function and each data row, also when a failed check has left the function early, so a
    // German default does not leak into the next test.
    void cleanup() { QLocale::setDefault(english()); }

    void probelDelRemovesEveryBlank_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "12.5" << "12.5";
        QTest::newRow("spaces around and inside") << " 1 234 " << "1234";
        QTest::newRow("tabs and line breaks") << "\t1\r\n2\t\v\f" << "12";
        QTest::newRow("no-break space") << QString::fromUtf16(u"1\u00A0234") << "1234";
        QTest::newRow("figure space") << QString::fromUtf16(u"\u20071\u2007") << "1";
        QTest::newRow("narrow no-break space") << QString::fromUtf16(u"-1\u202F5") << "-15";
        QTest::newRow("ideographic space") << QString::fromUtf16(u"\u30003,5\u3000") << "3,5";
        QTest::newRow("em space and line separator") << QString::fromUtf16(u"7\u2003\u2028") << "7";
        // Neither character counts as white space in Unicode, so a filter asking only
        // QChar::isSpace would leave both in the text.
        QTest::newRow("zero-width space and byte-order mark") << QString::fromUtf16(u"\uFEFF4\u200B2") << "42";
        QTest::newRow("only blanks ends the column") << QString::fromUtf16(u" \t\u00A0") << "";
        // Only blanks go: the text is not checked for being a number, which is left to NumberText.
        QTest::newRow("letters and signs kept") << "a b-c" << "ab-c";
    }
    void probelDelRemovesEveryBlank()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(ProbelDel(text), expected);
    }

    void tchkVZptWritesTheLocaleSeparator_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("point locale, point") << english() << "1.5" << "1.5";
        QTest::newRow("point locale, comma") << english() << "1,5" << "1.5";
        QTest::newRow("comma locale, point") << german() << "-1.5E3" << "-1,5E3";
        QTest::newRow("comma locale, comma") << german() << "1,5" << "1,5";
        QTest::newRow("no separator") << german() << "15" << "15";
        // Each separator is rewritten, not just the last. The text keeps two of them and so cannot
        // pass for 1234.5 later on.
        QTest::newRow("several separators") << german() << "1.234,5" << "1,234,5";
    }
    void tchkVZptWritesTheLocaleSeparator()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // TchkVZpt is given the text alone, so the default has to be in place before the call.
        QLocale::setDefault(locale);
        QCOMPARE(TchkVZpt(text), expected);
    }

    void cleanedCellsConvertUnderBothLocales()
    {
        for (const QLocale &locale : {english(), german()}) {
            QLocale::setDefault(locale);
            // Under the German locale the text goes from " -2.5" and a no-break space to "-2.5",
            // then to "-2,5", and parse without a separator argument must expect that comma. Under
            // the English one the point stays.
            const auto value = NumberText::parse(TchkVZpt(ProbelDel(QString::fromUtf16(u" -2.5\u00A0"))));
            // Has to come before the value is dereferenced; the message tells which locale failed.
            QVERIFY2(value.has_value(), qPrintable(locale.name()));
            QCOMPARE(*value, -2.5);
            // Two separators stay two separators and are refused.
            QVERIFY(!NumberText::parse(TchkVZpt(QStringLiteral("1,234.5"))).has_value());
        }
    }

    void maxaTakesLargestMagnitudeWithSign_data()
    {
        QTest::addColumn<TArray>("values");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("expected");
        QTest::newRow("positive") << TArray{1, 5, 3} << 3 << 5.0;
        QTest::newRow("negative largest magnitude") << TArray{1, -7, 3} << 3 << -7.0;
        // -4 and 4 have the same magnitude, so the sign of the result depends on which one is
        // kept: a later element wins only if it is strictly larger.
        QTest::newRow("tie keeps the first") << TArray{-4, 2, 4} << 3 << -4.0;
        QTest::newRow("zeros") << TArray{0, 0, 0} << 3 << 0.0;
        // The count rules, not the array: the 9 is not looked at, and nothing at all gives 0.
        QTest::newRow("empty range") << TArray{9} << 0 << 0.0;
        QTest::newRow("only the first n") << TArray{1, -2, 100} << 2 << -2.0;
        // A count of 10 for two elements must stop at the array's end instead of reading past it.
        QTest::newRow("count beyond the array") << TArray{3, -1} << 10 << 3.0;
        // The largest is last but one, followed by a value of opposite sign and a tenth of its
        // size, so a slip in handling the final elements would show as 1e5 or 0.5.
        TArray longSeries(1001, 0.5);
        longSeries[999] = -1e6;
        longSeries[1000] = 1e5;
        QTest::newRow("long series, largest near the end") << longSeries << 1001 << -1e6;
    }
    void maxaTakesLargestMagnitudeWithSign()
    {
        QFETCH(TArray, values);
        QFETCH(int, count);
        QFETCH(double, expected);
        QCOMPARE(Maxa(values, static_cast<std::size_t>(count)), expected);
    }

    // A series handed over in runs gives Maxa of the whole: the first element of largest
    // magnitude wins across runs too, and NaNs are passed over.
    void maxaOverRunsIsMaxaOfTheWhole_data()
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::addColumn<TArray>("values");
        QTest::addColumn<QList<int>>("runs"); // lengths, the last run takes the rest
        // Runs {1, 3} and {-3, 2}: the second run's own largest is -3, but it only ties with the 3
        // already held, so 3 stays.
        QTest::newRow("tie across runs keeps the first") << TArray{1, 3, -3, 2} << QList<int>{2};
        QTest::newRow("negative later run") << TArray{1, 3, -4, 2} << QList<int>{2};
        // Lengths 0, 1, 0 and then the rest, one element: a run without elements must leave the
        // state as it was.
        QTest::newRow("empty runs") << TArray{0.5, -0.25} << QList<int>{0, 1, 0};
        // The first run holds nothing but NaNs and must not block what follows; -2 then comes
        // before 2 and is kept.
        QTest::newRow("NaN run first") << TArray{nan, nan, -2, 2} << QList<int>{2};
        // The zeros differ in sign, which the bitwise comparison below can see.
        QTest::newRow("all zero") << TArray{0, -0.0, 0} << QList<int>{1, 1};
        QTest::newRow("nothing") << TArray{} << QList<int>{};
    }
    void maxaOverRunsIsMaxaOfTheWhole()
    {
        QFETCH(TArray, values);
        QFETCH(QList<int>, runs);
        MaxaRunning running;
        std::size_t at = 0;
        for (const int length : runs) {
            running.add(values.data() + at, std::size_t(length));
            at += std::size_t(length);
        }
        // Whatever the listed runs leave over, possibly nothing. The listed lengths must not add
        // up to more than the series, or this subtraction would wrap around.
        running.add(values.data() + at, values.size() - at);
        const double whole = Maxa(values, values.size());
        const double streamed = running.result();
        // Compared by bits because == takes 0.0 and -0.0 for equal; MaxaRunning has to return the
        // very zero that Maxa returns.
        QVERIFY(std::memcmp(&whole, &streamed, sizeof whole) == 0);
    }

    // The divisor is the maximum's magnitude, not the signed maximum: 2 over -4 has to give 0.5,
    // where a plain division would give -0.5 and turn the series upside down.
    void normirDividesByMagnitude_data()
    {
        QTest::addColumn<TArray>("values");
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<double>("expected");
        QTest::newRow("largest negative becomes -1") << TArray{2, -4} << 1 << -4.0 << -1.0;
        QTest::newRow("other element keeps its sign") << TArray{2, -4} << 0 << -4.0 << 0.5;
        QTest::newRow("positive maximum") << TArray{-3, 6} << 0 << 6.0 << -0.5;
        // A series of zeros has the maximum 0; the answer is a plain 0 instead of the NaN that 0 /
        // 0 would give.
        QTest::newRow("maximum zero gives zero") << TArray{0, 0} << 1 << 0.0 << 0.0;
        QTest::newRow("index outside gives zero") << TArray{1} << 5 << 1.0 << 0.0;
    }
    void normirDividesByMagnitude()
    {
        QFETCH(TArray, values);
        QFETCH(int, index);
        QFETCH(double, maximum);
        QFETCH(double, expected);
        QCOMPARE(Normir(values, static_cast<std::size_t>(index), maximum), expected);
    }

    // Maxa's result goes straight into Normir. Here it is -3, so the series becomes about 0.083,
    // -1, 0.5, -0.167 and 0.667. The bound is reached exactly, since dividing a number by its own
    // magnitude involves no rounding.
    void normalisedSeriesStaysWithinOne()
    {
        const TArray values{0.25, -3, 1.5, -0.5, 2};
        const double m = Maxa(values, values.size());
        double largest = 0;
        for (std::size_t i = 0; i < values.size(); ++i) {
            const double v = Normir(values, i, m);
            QVERIFY(std::fabs(v) <= 1.0);
            largest = std::max(largest, std::fabs(v));
        }
        QCOMPARE(largest, 1.0);
    }

    // The separator is passed along with each text, so these rows do not depend on the default
    // locale.
    void parseAccepts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QChar>("point");
        QTest::addColumn<double>("expected");
        const QChar dot('.'), comma(',');
        // Blanks at the ends are dropped, the no-break space among them; a blank between digits is
        // refused, see "thousands blank" in parseRejects_data.
        QTest::newRow("blanks around") << QString::fromUtf16(u" \t1.5\u00A0 ") << dot << 1.5;
        QTest::newRow("minus") << "-2.25" << dot << -2.25;
        QTest::newRow("plus") << "+3" << dot << 3.0;
        QTest::newRow("exponent") << "1E3" << dot << 1000.0;
        QTest::newRow("negative exponent") << "1.5e-3" << dot << 0.0015;
        QTest::newRow("comma and signed exponent") << "-1,5E+2" << comma << -150.0;
        QTest::newRow("no integer digits") << ".5" << dot << 0.5;
        QTest::newRow("no fraction digits") << "5," << comma << 5.0;
        QTest::newRow("integer") << "42" << comma << 42.0;
        // The separator can be a character outside ASCII, so it must not be cut down to one byte
        // on the way.
        QTest::newRow("arabic separator") << QString::fromUtf16(u"1\u066B25") << QChar(0x066B) << 1.25;
    }
    void parseAccepts()
    {
        QFETCH(QString, text);
        QFETCH(QChar, point);
        QFETCH(double, expected);
        const auto value = NumberText::parse(text, point);
        QVERIFY(value.has_value());
        QCOMPARE(*value, expected);
    }

    void parseRejects_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QChar>("point");
        const QChar dot('.'), comma(',');
        // Grouped digits are refused rather than read with the separator skipped: the same "1,234"
        // means different numbers under different locales.
        QTest::newRow("thousands comma") << "1,234.5" << dot;
        QTest::newRow("thousands point") << "1.234,5" << comma;
        QTest::newRow("thousands blank") << "1 234" << dot;
        QTest::newRow("other separator") << "1,5" << dot;
        QTest::newRow("point under comma") << "1.5" << comma;
        QTest::newRow("two separators") << "1.2.3" << dot;
        // C's number functions take these words, and hexadecimal digits too; here they must not
        // pass, so that no infinity or NaN gets in as text.
        QTest::newRow("inf") << "inf" << dot;
        QTest::newRow("infinity") << "-Infinity" << dot;
        QTest::newRow("nan") << "nan" << dot;
        QTest::newRow("hex") << "0x1A" << dot;
        QTest::newRow("empty") << "" << dot;
        QTest::newRow("blanks only") << "  " << dot;
        QTest::newRow("sign only") << "-" << dot;
        QTest::newRow("separator only") << "." << dot;
        QTest::newRow("two signs") << "+-1" << dot;
        QTest::newRow("trailing sign") << "1-" << dot;
        QTest::newRow("exponent without digits") << "1e" << dot;
        QTest::newRow("exponent without mantissa") << "e5" << dot;
        QTest::newRow("fractional exponent") << "1e5.5" << dot;
        // The largest double is about 1.8E308. A number beyond it is refused and not turned into
        // infinity.
        QTest::newRow("overflow") << "1e400" << dot;
        QTest::newRow("trailing letter") << "12a" << dot;
    }
    void parseRejects()
    {
        QFETCH(QString, text);
        QFETCH(QChar, point);
        QVERIFY(!NumberText::parse(text, point).has_value());
    }

    // isValue is more lenient than toReal: under the German locale it accepts "2.5" and "2,5"
    // alike, while toReal takes only the comma. A text that passes isValue can therefore still
    // make toReal throw.
    void conversionFollowsTheUserLocale()
    {
        QLocale::setDefault(german());
        QCOMPARE(NumberText::toReal(QStringLiteral("2,5")), 2.5);
        QVERIFY(NumberText::isValue(QStringLiteral("2.5")));
        QVERIFY(NumberText::isValue(QStringLiteral("2,5")));
        QVERIFY(!NumberText::isValue(QStringLiteral("2,5.0")));
        try {
            NumberText::toReal(QStringLiteral("2.5"));
            // Reached only if toReal returned without throwing, so a conversion that quietly
            // accepts the point counts as a failure.
            QFAIL("a point is no decimal separator under a German locale");
        } catch (const AppError &error) {
            QCOMPARE(error.message(), QStringLiteral("'2.5' is not a valid floating point value"));
        }
    }

    // The rows fix the form: at most fifteen significant digits, no trailing zeros, plain digits
    // from 0.00001 up to below 1E15, and otherwise an exponent with a capital E, without plus sign
    // or padding.
    void formatGeneral_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QChar>("point");
        QTest::addColumn<QString>("expected");
        const QChar dot('.'), comma(',');
        QTest::newRow("zero") << 0.0 << dot << "0";
        QTest::newRow("large power of ten") << 1e20 << dot << "1E20";
        QTest::newRow("small") << 1.5e-7 << dot << "1.5E-7";
        QTest::newRow("smallest fixed") << 0.00001 << dot << "0.00001";
        QTest::newRow("below fixed") << 0.000001 << dot << "1E-6";
        QTest::newRow("fifteen integer digits") << 123456789012345.0 << dot << "123456789012345";
        // Sixteen digits are one too many for plain form: 1.234567890123456 is rounded to fifteen,
        // so ...3456 ends as ...346.
        QTest::newRow("sixteen integer digits") << 1234567890123456.0 << dot << "1.23456789012346E15";
        QTest::newRow("1E15") << 1e15 << dot << "1E15";
        QTest::newRow("integer") << 100.0 << dot << "100";
        QTest::newRow("negative") << -2.5 << dot << "-2.5";
        QTest::newRow("negative small") << -1.5e-7 << dot << "-1.5E-7";
        QTest::newRow("negative large") << -3e20 << dot << "-3E20";
        QTest::newRow("one third") << 1.0 / 3.0 << dot << "0.333333333333333";
        QTest::newRow("two thirds, comma") << 2.0 / 3.0 << comma << "0,666666666666667";
        QTest::newRow("comma") << 12.5 << comma << "12,5";
        QTest::newRow("comma in exponent form") << 1.25e-9 << comma << "1,25E-9";
        QTest::newRow("huge") << 1.5e300 << dot << "1.5E300";
        // The exponent has three digits, and fifteen digits are written although a number this
        // small has a single significant bit.
        QTest::newRow("denormal") << std::numeric_limits<double>::denorm_min() << dot << "4.94065645841247E-324";
    }
    void formatGeneral()
    {
        QFETCH(double, value);
        QFETCH(QChar, point);
        QFETCH(QString, expected);
        QCOMPARE(NumberText::formatGeneral(value, point), expected);
    }

    // Fifteen significant digits rounded as to_chars rounds them, half to even: the text reads
    // back as a value with the same fifteen digits. Powers of ten and their neighbours, ties,
    // values that round up to the next power, then values of every magnitude and bit pattern.
    void formatGeneralRoundsAsToChars()
    {
        // Precision 14 counts the digits after the point, which with the one before it makes
        // fifteen. to_chars writes no terminating zero, so the length comes from the returned end;
        // a sign, the digits and a three-digit exponent stay well within 64 bytes.
        const auto fifteen = [](double value) {
            char buffer[64];
            const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14).ptr;
            return QByteArray(buffer, end - buffer);
        };
        // The first four are exact ties, as their .5 has an exact double: 100000000000000.5 goes
        // down to the even ...000, 100000000000001.5 up to ...002, and 999999999999999.5 carries
        // over into 1E15, where the form changes as well.
        std::vector<double> values{100000000000000.5, 100000000000001.5, 123456789012345.5, 999999999999999.5,
                                   0.0000999999999999999, 9.999999999999995e-9, 1e-8, 1.37};
        // Forty doubles going down and forty going up from each power, the power itself included.
        // The range takes in 1E-5 and 1E15, where plain and exponent form meet.
        for (int power = -10; power <= 16; ++power) {
            double below = std::pow(10.0, power), above = below;
            for (int i = 0; i < 40; ++i) {
                values.push_back(below);
                values.push_back(above);
                below = std::nextafter(below, 0.0);
                above = std::nextafter(above, 1e300);
            }
        }
        QRandomGenerator random(7);
        for (int i = 0; i < 100000; ++i) {
            // The exponent runs from -12 to just below 17, so many of these values get the plain
            // form. Random bit patterns alone would rarely fall there, as they spread over the
            // whole range of exponents.
            values.push_back(std::pow(10.0, random.bounded(29.0) - 12.0));
            const quint64 bits = random.generate64();
            double any = 0;
            std::memcpy(&any, &bits, sizeof any);
            // Random bits can also form an infinity or a NaN, which have no digits to compare.
            if (std::isfinite(any) && any != 0.0)
                values.push_back(any);
        }
        for (const double magnitude : values) {
            for (const double value : {magnitude, -magnitude}) {
                // The point is given explicitly because from_chars below reads no other separator.
                const QByteArray text = NumberText::formatGeneral(value, QLatin1Char('.')).toLatin1();
                double back = 0;
                std::from_chars(text.constData(), text.constData() + text.size(), back);
                // Compares digits, not doubles, because fifteen digits do not always restore the
                // double: 0.333333333333333 reads back as a neighbour of one third.
                if (fifteen(back) != fifteen(value))
                    QFAIL(qPrintable(QStringLiteral("%1 gave %2").arg(value, 0, 'g', 17).arg(QString::fromLatin1(text))));
            }
        }
    }

    void formatGeneralUsesTheUserSeparator()
    {
        QLocale::setDefault(german());
        QCOMPARE(NumberText::formatGeneral(-0.5), QStringLiteral("-0,5"));
        QLocale::setDefault(english());
        QCOMPARE(NumberText::formatGeneral(-0.5), QStringLiteral("-0.5"));
    }

    void formatGeneralIgnoresTheCLocale()
    {
        // QCoreApplication takes LC_NUMERIC from the environment; printf would then write commas.
        const char *previous = std::setlocale(LC_NUMERIC, nullptr);
        // Copied at once, as the string setlocale returns may be overwritten by the next call.
        const QByteArray saved = previous ? QByteArray(previous) : QByteArray("C");
        // Without such a locale the check would prove nothing, so its absence is a failure. Two
        // spellings are tried because systems name it differently.
        QVERIFY2(std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "de_DE"),
                 "the German locale de_DE.UTF-8 is generated by the project's dependency script");
        const QString text = NumberText::formatGeneral(1234.5, QLatin1Char('.'));
        // Restored before the comparison: a failing QCOMPARE leaves the function, and cleanup()
        // resets only QLocale, not the C locale.
        std::setlocale(LC_NUMERIC, saved.constData());
        QCOMPARE(text, QStringLiteral("1234.5"));
    }
};

QTEST_APPLESS_MAIN(TestNumlib)
#include "tst_numlib.moc"

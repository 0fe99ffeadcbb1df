// Runs under an English locale (see CMakeLists.txt): the texts must still use
// the decimal comma and full-stop grouping.

#include "app/numbertext.h"

#include <QTest>

#include <cmath>

using namespace tavix;

// Each *_data slot supplies rows to the slot of the same name. QTest runs initTestCase first, so
// the English default locale is in place before any formatting or parsing is checked.
class TestNumberText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Also with an English default locale set inside the process.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // This guards the premise. If the process locale already used a decimal comma, the rows
        // below would pass without showing that the helpers ignore the locale.
        QCOMPARE(QLocale::system().decimalPoint(), QStringLiteral("."));
    }

    void number_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("grouped one decimal") << 1234.5 << 1 << "1.234,5";
        QTest::newRow("three decimals") << 5000.0 << 3 << "5.000,000";
        QTest::newRow("resistance label") << 12345.0 << 1 << "12.345,0";
        QTest::newRow("millions") << 200000.0 << 3 << "200.000,000";
        QTest::newRow("small") << 50.0 << 3 << "50,000";
        // 0.04999 rounds to zero at one decimal but still shows the requested decimal: "0,0", not
        // "0".
        QTest::newRow("rounds") << 0.04999 << 1 << "0,0";
        QTest::newRow("negative") << -1234.26 << 1 << "-1.234,3";
        // Rounding 1999.6 carries into a new thousands group, and zero decimals leave no trailing
        // comma.
        QTest::newRow("no decimals") << 1999.6 << 0 << "2.000";
    }

    void number()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        // formatNumber always groups thousands with a full stop and pads to exactly `decimals`
        // digits after the comma.
        QCOMPARE(formatNumber(value, decimals), text);
    }

    void general_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // formatGeneral has no grouping and drops trailing zeros, so 23.0 becomes "23" and 5000
        // becomes "5000".
        QTest::newRow("23,5") << 23.5 << "23,5";
        QTest::newRow("whole") << 23.0 << "23";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("no grouping") << 5000.0 << "5000";
        QTest::newRow("negative") << -1.5 << "-1,5";
        // 1000/47 is 21.27659574468085…, and at 15 significant digits it is "21,2765957446809".
        // The same limit turns 99.99999999999999 into "100".
        QTest::newRow("15 digits") << 1000.0 / 47.0 << "21,2765957446809";
        QTest::newRow("rounds to 15") << 99.99999999999999 << "100";
        QTest::newRow("small plain") << 0.0001 << "0,0001";
        // Very small and very large magnitudes switch to exponent form with a capital E, no plus
        // sign and no leading zeros. 0.0001 stays plain, and so do 15-digit whole numbers.
        QTest::newRow("small exponent") << 1e-11 << "1E-11";
        QTest::newRow("small exponent digits") << 1.5e-7 << "1,5E-7";
        QTest::newRow("large plain") << 123456789012345.0 << "123456789012345";
        QTest::newRow("large exponent") << 1e20 << "1E20";
        QTest::newRow("infinite") << qInf() << "+Inf";
    }

    void general()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(formatGeneral(value), text);
    }

    void roundToDecimals_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("rounded");
        // Exact ties round to the even neighbour: 2002.5 becomes 2002, 3007.5 becomes 3008, 0.5
        // becomes 0 and −2.5 becomes −2.
        QTest::newRow("tie down to even") << 2002.5 << 0 << 2002.0;
        QTest::newRow("tie up to even") << 3007.5 << 0 << 3008.0;
        QTest::newRow("half") << 0.5 << 0 << 0.0;
        QTest::newRow("negative tie") << -2.5 << 0 << -2.0;
        QTest::newRow("just above a tie") << 2002.5000000001 << 0 << 2003.0;
        QTest::newRow("just below a tie") << 2003.4999999999 << 0 << 2003.0;
        // 150.25 is exact in binary, so 1502.5 is a true tie and goes to even 1502, giving 150.2.
        QTest::newRow("tie in the first decimal") << 150.25 << 1 << 150.2;
        QTest::newRow("tie in the second decimal") << 0.125 << 2 << 0.12;
        QTest::newRow("tie in the second decimal, up") << 0.375 << 2 << 0.38;
        // Stored a little below or above the tie; the product with 10 or
        // 100 lands exactly on it.
        QTest::newRow("0,15 is below its tie") << 0.15 << 1 << 0.1;
        QTest::newRow("0,45 is above its tie") << 0.45 << 1 << 0.5;
        QTest::newRow("2,675 is below its tie") << 2.675 << 2 << 2.67;
        // Values with fewer decimals than allowed come back unchanged.
        QTest::newRow("fewer decimals than allowed") << 2.5 << 2 << 2.5;
        QTest::newRow("whole") << 5000.0 << 0 << 5000.0;
        // A negative count acts as 0, so 2.5 ties down to even 2.
        QTest::newRow("negative decimals count as none") << 2.5 << -1 << 2.0;
        // When the scale cannot be applied, either because there are too many decimals or because
        // 1e300 × 10^20 overflows, the value is returned as it is.
        QTest::newRow("beyond the powers of ten") << 0.125 << 23 << 0.125;
        QTest::newRow("too large to scale") << 1e300 << 20 << 1e300;
    }

    void roundToDecimals()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(double, rounded);
        // Exactly that double, so a spin box's own rounding finds nothing left.
        QCOMPARE(QString::number(tavix::roundToDecimals(value, decimals), 'g', 17), QString::number(rounded, 'g', 17));
    }

    void roundingGivesNoNegativeZero()
    {
        // −0.04 at one decimal and −0.5 at zero decimals both round to zero. The sign bit tells
        // −0.0 apart from 0.0, which compare equal.
        QVERIFY(!std::signbit(tavix::roundToDecimals(-0.04, 1)));
        QVERIFY(!std::signbit(tavix::roundToDecimals(-0.5, 0)));
    }

    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::newRow("comma") << "1,5" << true << 1.5;
        QTest::newRow("integer") << "2000" << true << 2000.0;
        QTest::newRow("negative") << "-1,5" << true << -1.5;
        // Only a comma is accepted as the decimal separator. A full stop fails even as grouping,
        // so "2.000" is rejected rather than read as 2 or 2000.
        QTest::newRow("full stop is not a decimal point") << "1.5" << false << 0.0;
        QTest::newRow("grouping refused") << "2.000" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("text") << "abc" << false << 0.0;
        QTest::newRow("two commas") << "1,5,0" << false << 0.0;
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, value);
        double parsed = 0;
        QCOMPARE(parseDecimal(text, &parsed), ok);
        // The parsed value is only checked on success, so failing rows say nothing about what ends
        // up in the out parameter.
        if (ok)
            QCOMPARE(parsed, value);
    }

    // The long time format without the time zone, wherever a locale puts it
    // ("HH:mm:ss t", "t HH:mm:ss", "H:mm:ss (t)", "h:mm:ss AP, t").
    void longTimeWithoutTheZone_data()
    {
        QTest::addColumn<QString>("locale"); // empty: the system's, en_US here
        QTest::addColumn<QString>("text");
        // The system row uses the en_US 12-hour format.
        QTest::newRow("system") << QString() << "2:03:27 PM";
        QTest::newRow("C") << "C" << "14:03:27";
        QTest::newRow("de_DE") << "de_DE" << "14:03:27";
        QTest::newRow("zone first, zh_CN") << "zh_CN" << "14:03:27";
        QTest::newRow("zone in brackets, es_ES") << "es_ES" << "14:03:27";
        // For sq_AL the comma and the zone are removed, and the 12-hour marker is kept.
        QTest::newRow("zone after a comma, sq_AL") << "sq_AL" << "2:03:27 E PASDITES";
        QTest::newRow("quoted text kept, bg_BG") << "bg_BG" << "14:03:27 ч.";
        QTest::newRow("dots, fi_FI") << "fi_FI" << "14.03.27";
    }

    void longTimeWithoutTheZone()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        // 14:03:27 is in the afternoon, so 12-hour locales must show their PM marker.
        const QTime time(14, 3, 27);
        QString shown = locale.isEmpty() ? formatLongTime(time) : formatLongTime(time, QLocale(locale));
        // Newer locale data separate "PM" by a narrow space.
        shown.replace(QChar(0x202F), u' ').replace(QChar(0x00A0), u' ');
        QCOMPARE(shown, text);
    }
};

// No application object is created; formatting and parsing need none.
QTEST_APPLESS_MAIN(TestNumberText)
#include "tst_numbertext.moc"

/*
 * Table-driven checks for the legacy text helpers: parsing a leading number that is cut and
 * saturated, splitting text by a separator of any length, formatting a number through a digit
 * pattern with a decimal comma, and printing a number with a point whatever the locale. Each
 * *_data slot fills named columns that its paired slot reads with QFETCH, so names and types must
 * match on both sides, and QTest runs the paired slot once per row.
 */
#include "LegacyText.h"

#include <QLocale>
#include <QTest>

class TestLegacyText : public QObject
{
    Q_OBJECT
private slots:
    void val_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("plain") << "12" << 12;
        QTest::newRow("leading blanks") << "  7" << 7;
        QTest::newRow("trailing junk") << "12abc" << 12;
        QTest::newRow("none") << "abc" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("negative") << "-3" << -3;
        // The fraction is cut, not rounded: 2.9 gives 2.
        QTest::newRow("fraction cut") << "2.9" << 2;
        // An exponent is read too: 1e5 gives 100000.
        QTest::newRow("exponent") << "1e5" << 100000;
        // 2147483647 is the largest int; the low row is written as -2147483647 - 1 because the
        // literal 2147483648 does not fit an int.
        QTest::newRow("saturates high") << "99999999999" << 2147483647;
        QTest::newRow("saturates low") << "-99999999999" << int(-2147483647 - 1);
        // Reading stops at the minus that follows the digits, so 12-1 gives 12.
        QTest::newRow("variant number") << "12-1" << 12;
        QTest::newRow("only sign") << "-" << 0;
    }
    void val()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        QCOMPARE(legacy::Val(text), expected);
    }

    // Every field of the text, in order; CountFields and NthField must agree on them.
    void fields_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("criterion") << "a : b" << " : " << QStringList{"a", "b"};
        QTest::newRow("empty field") << "1,2,,3" << "," << QStringList{"1", "2", "", "3"};
        QTest::newRow("empty text") << "" << "," << QStringList{};
        // Found by fuzz_val: a separator that overlaps itself was counted once per overlap.
        QTest::newRow("separator overlaps itself") << "x---" << "--" << QStringList{"x", "-"};
        // The matches at 0 and 2 do not overlap, so three empty fields lie around them.
        QTest::newRow("separator run") << "aaaa" << "aa" << QStringList{"", "", ""};
    }
    void fields()
    {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QFETCH(QStringList, expected);
        QCOMPARE(legacy::CountFields(text, separator), expected.size());
        // NthField counts fields from 1.
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(legacy::NthField(text, separator, i + 1), expected.at(i));
        // One past the last field gives an empty string.
        QCOMPARE(legacy::NthField(text, separator, int(expected.size()) + 1), QString());
    }

    void format_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        QTest::newRow("## one digit") << 7.0 << "##" << "7";
        QTest::newRow("## two digits") << 10.0 << "##" << "10";
        // Places marked # are optional, so zero prints nothing at all.
        QTest::newRow("## zero") << 0.0 << "##" << "";
        QTest::newRow("00 pads") << 7.0 << "00" << "07";
        QTest::newRow("### three") << 123.0 << "###" << "123";
        QTest::newRow("rounds") << 2.6 << "##" << "3";
        QTest::newRow("##.# comma") << 1.5 << "##.#" << "1,5";
        // 2.25 is exact in binary, so this row pins rounding a half upward to 2,3.
        QTest::newRow("##.# rounds to one place") << 2.25 << "##.#" << "2,3";
        // Rounded to one place, 3.04 is 3.0, and the optional place drops its zero.
        QTest::newRow("##.# drops an optional zero") << 3.04 << "##.#" << "3";
        QTest::newRow("##.# below one") << 0.5 << "##.#" << "0,5";
        QTest::newRow("##.# zero") << 0.0 << "##.#" << "";
        QTest::newRow("##.# negative") << -1.5 << "##.#" << "-1,5";
        QTest::newRow("0.00 required places") << 1.5 << "0.00" << "1,50";
    }
    void format()
    {
        QFETCH(double, value);
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        QCOMPARE(legacy::Format(value, pattern), expected);
    }

    void str_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole") << 2.0 << "2";
        QTest::newRow("half") << 0.5 << "0.5";
        QTest::newRow("one and a half") << 1.5 << "1.5";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("negative") << -1.25 << "-1.25";
        // The sum is slightly above 0.3 in binary; printing to seven significant digits hides the
        // difference.
        QTest::newRow("sum error hidden") << 0.1 + 0.2 << "0.3";
        QTest::newRow("seven digits") << 3.14159265 << "3.141593";
        // At 1e7 the output switches to exponent form.
        QTest::newRow("large") << 1.0e7 << "1e+07";
    }
    void str()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(legacy::Str(value), expected);
    }

    // A German locale must not turn the point into a comma.
    void strIgnoresLocale()
    {
        // The old default is restored before comparing, because a failing QCOMPARE returns at once
        // and would leave the German default for the slots that follow.
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString text = legacy::Str(2.5);
        QLocale::setDefault(before);
        QCOMPARE(text, QStringLiteral("2.5"));
    }
};

// The GUI-less main gives a QCoreApplication, which is enough for pure text functions.
QTEST_GUILESS_MAIN(TestLegacyText)
#include "tst_legacytext.moc"

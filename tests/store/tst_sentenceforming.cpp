/*
 * Checks template forming for one pupil against fixed rows: KV_formSentence fills a whole
 * template, and KV_getPart picks one alternative from a single span. In a span such as "#a/b#", a
 * male pupil gets the part before the slash and a female pupil the part after it. A "_" mark
 * becomes the name, while an empty name leaves the marks alone. Each data function feeds its test
 * function row by row through QFETCH.
 */
#include "SentenceForming.h"

#include <QTest>

// Forming a template for one pupil: every mark and every unbalanced case.
class TestSentenceForming : public QObject
{
    Q_OBJECT
private slots:
    void form_data()
    {
        QTest::addColumn<QString>("tmpl");
        QTest::addColumn<bool>("male");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty template") << "" << true << "Anna" << "";
        QTest::newRow("plain text unchanged") << "Gut gemacht.\nWeiter so / immer" << false << "Anna"
                                              << "Gut gemacht.\nWeiter so / immer";
        QTest::newRow("male") << "#Er/Sie# liest gern." << true << "Tom" << "Er liest gern.";
        QTest::newRow("female") << "#Er/Sie# liest gern." << false << "Ida" << "Sie liest gern.";
        QTest::newRow("name") << "_ rechnet sicher." << true << "Ben" << "Ben rechnet sicher.";
        // With no slash, the span's whole text is the first part and the second part is empty,
        // which matches the getPart row for "#er#".
        QTest::newRow("span without slash, male") << "a#xyz#b" << true << "" << "axyzb";
        QTest::newRow("span without slash, female") << "a#xyz#b" << false << "" << "ab";
        QTest::newRow("third alternative unused, male") << "#a/b/c#" << true << "" << "a";
        QTest::newRow("third alternative unused, female") << "#a/b/c#" << false << "" << "b";
        QTest::newRow("empty span") << "x##y" << true << "" << "xy";
        QTest::newRow("unclosed span dropped") << "Gut. #Er/Sie arbeitet" << true << "Tom" << "Gut. ";
        // A span runs from one hash to the next whatever lies between, so "b. C" is one span
        // without a slash, and a female pupil loses it whole.
        QTest::newRow("span over joined sentences") << "A#b. C#d" << false << "" << "Ad";
        QTest::newRow("empty name keeps marks") << "_s Heft, _ liest" << true << "" << "_s Heft, _ liest";
        QTest::newRow("name _ like empty") << "_s Heft, #er/sie#" << false << "_" << "_s Heft, sie";
        // The "s" after "_" is matched as plain text, not as a word, so "_sport" reads as "_s"
        // plus "port" and gets the apostrophe too.
        QTest::newRow("_s with name ending in s") << "_s Heft und _sport" << true << "Jonas"
                                                  << "Jonas' Heft und Jonas'port";
        QTest::newRow("_s with capital S name") << "_s Heft" << true << "JONAS" << "JONAS' Heft";
        QTest::newRow("_s with other name") << "_s Heft" << true << "Anna" << "Annas Heft";
        QTest::newRow("_S under the same case rule") << "_S Heft" << true << "Jonas" << "Jonas' Heft";
        QTest::newRow("_S with other name") << "_S Heft" << true << "Anna" << "AnnaS Heft";
        QTest::newRow("name marks not resolved") << "_ und _" << true << "A#b/_c" << "A#b/_c und A#b/_c";
        // Only a final s or S counts: "Klaus " ends in a blank, so it takes an appended s and
        // yields "Klaus s".
        QTest::newRow("name with trailing blank") << "_s Heft" << true << "Klaus " << "Klaus s Heft";
        QTest::newRow("_ inside span") << "#_ er/_ sie#" << false << "Eva" << "Eva sie";
        QTest::newRow("slash outside span") << "1/2 von #ihm/ihr#" << true << "" << "1/2 von ihm";
        QTest::newRow("umlauts and quotes") << "„_“ übt #fleißig/schön#." << false << "Jörg" << "„Jörg“ übt schön.";
        QTest::newRow("apostrophe") << "_ geht's gut." << true << "Max" << "Max geht's gut.";
    }
    void form()
    {
        QFETCH(QString, tmpl);
        QFETCH(bool, male);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(SentenceForming::KV_formSentence(tmpl, male, name), expected);
    }

    void getPart_data()
    {
        QTest::addColumn<QString>("span");
        QTest::addColumn<bool>("male");
        QTest::addColumn<QString>("expected");
        QTest::newRow("both hashes") << "#er/sie#" << false << "sie";
        // The hashes round the span are optional; the slash alone splits it.
        QTest::newRow("no hashes") << "er/sie" << true << "er";
        QTest::newRow("missing second") << "#er#" << false << "";
        QTest::newRow("only hashes") << "##" << true << "";
        QTest::newRow("single hash") << "#" << true << "";
    }
    void getPart()
    {
        QFETCH(QString, span);
        QFETCH(bool, male);
        QFETCH(QString, expected);
        QCOMPARE(SentenceForming::KV_getPart(span, male), expected);
    }
};

QTEST_GUILESS_MAIN(TestSentenceForming)
#include "tst_sentenceforming.moc"

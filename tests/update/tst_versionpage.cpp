/*
 * Qt tests for the update page reader: readVersionPage must pull the latest and update-from
 * versions and the download address out of a page, fieldOf must split text exactly as
 * legacy::NthField does, hasVersionNumber must spot a leading number, and offeredDownloadURL must
 * pass only usable https addresses. Table rows are paired with their test slot through QFETCH, and
 * compareRecord turns an Expected into checks on each optional VersionInfo.
 */
#include "LegacyText.h"
#include "VersionPage.h"

#include <QTest>
#include <limits>

using namespace INetSupport;

// Expected reading of one element: empty text = unset; otherwise short version and its numbers.
struct Expected
{
    QString text;
    // Always three numbers, major, minor and bug fix, since v() fills them in that order.
    QList<int> numbers;
};
// Lets QTest::addColumn<Expected> and QFETCH carry the struct as a data column.
Q_DECLARE_METATYPE(Expected)

class TestVersionPage : public QObject
{
    Q_OBJECT
private slots:
    void readsPage_data();
    void readsPage();
    void fieldsFollowTheLegacyRule_data();
    void fieldsFollowTheLegacyRule();
    void hugeAndBinaryPages();
    void versionNumberPresent_data();
    void versionNumberPresent();
    void offeredDownload_data();
    void offeredDownload();
};

namespace {
// Wraps markup in a full page so that it sits between "<body>" and "</body>", the only region the
// reader scans.
QString body(const QString& inner)
{
    return QStringLiteral("<html><head><title>Version</title></head><body>") + inner + QStringLiteral("</body></html>");
}
// Holds all three elements the reader picks up; rows reuse it inside, before and after the body to
// show where it counts.
const QString kAll = QStringLiteral("<vtzlatest>10.2.1</vtzlatest><vtzupdatefrom>10.0.0</vtzupdatefrom>"
                                    "<url>https://www.ostrelin.de/dl/kv.dmg</url>");
Expected v(const QString& text, int major, int minor, int bugFix)
{
    return {text, {major, minor, bugFix}};
}
// Its text is empty, so compareRecord expects no record at all.
const Expected kUnset{};

// For an empty expected text it demands an empty optional; otherwise both short and long version
// must equal the text, and the three numbers must match.
void compareRecord(const std::optional<VersionInfo>& got, const Expected& want)
{
    if (want.text.isEmpty()) {
        // On failure the message shows the short version that was read but should not have been.
        QVERIFY2(!got, qPrintable(got ? got->pShortVersion : QString()));
        return;
    }
    QVERIFY(got);
    QCOMPARE(got->pShortVersion, want.text);
    QCOMPARE(got->pLongVersion, want.text);
    QCOMPARE((QList<int>{got->pMajorVersion, got->pMinorVersion, got->pBugFixVersion}), want.numbers);
    // Every record the reader builds is expected to carry zero here.
    QCOMPARE(got->pNonReleaseVersion, 0);
}
} // namespace

void TestVersionPage::readsPage_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<Expected>("latest");
    QTest::addColumn<Expected>("updateFrom");
    QTest::addColumn<QString>("url");
    const QString dl = QStringLiteral("https://www.ostrelin.de/dl/kv.dmg");

    QTest::newRow("plain page") << body(kAll) << v("10.2.1", 10, 2, 1) << v("10.0.0", 10, 0, 0) << dl;
    QTest::newRow("any order, text around") << body("Hallo <url>" + dl +
                                                    "</url> und <p>x</p><vtzupdatefrom>9.1.0</vtzupdatefrom> dann "
                                                    "<vtzlatest>10.0.4</vtzlatest> Ende")
                                            << v("10.0.4", 10, 0, 4) << v("9.1.0", 9, 1, 0) << dl;
    // Without a "<body>" tag nothing is read, even though all elements are present.
    QTest::newRow("no body tag") << kAll << kUnset << kUnset << "";
    QTest::newRow("only in the head") << "<html><head>" + kAll + "</head><body>nichts</body></html>" << kUnset << kUnset
                                      << "";
    QTest::newRow("only after the body") << "<body>nichts</body>" + kAll << kUnset << kUnset << "";
    QTest::newRow("body end missing") << "<body><vtzlatest>10.1.0</vtzlatest>" << v("10.1.0", 10, 1, 0) << kUnset << "";
    // A second "<body>" closes the scanned region, so the update-from element after it is ignored.
    QTest::newRow("second body ends the body")
        << "<body><vtzlatest>10.1.0</vtzlatest><body><vtzupdatefrom>9.0.0</vtzupdatefrom></body>"
        << v("10.1.0", 10, 1, 0) << kUnset << "";
    // Only the exact lowercase tags without attributes are matched, for the body and for each
    // element.
    QTest::newRow("body tag with attributes")
        << "<body bgcolor=\"#ffffff\">" + kAll + "</body>" << kUnset << kUnset << "";
    QTest::newRow("element tags with attributes")
        << body("<vtzlatest class=\"v\">10.2.1</vtzlatest><url id=\"a\">" + dl + "</url>") << kUnset << kUnset << "";
    QTest::newRow("tags in capitals") << body("<VTZLATEST>10.2.1</VTZLATEST>") << kUnset << kUnset << "";
    QTest::newRow("two fields") << body("<vtzlatest>10.2</vtzlatest>") << v("10.2", 10, 2, 0) << kUnset << "";
    // Only the first three fields feed the numbers; the fourth stays in the text alone.
    QTest::newRow("four fields") << body("<vtzlatest>10.2.1.5</vtzlatest>") << v("10.2.1.5", 10, 2, 1) << kUnset << "";
    // Fields without digits give 0 while the text is kept as found.
    QTest::newRow("no numbers") << body("<vtzlatest>x.y</vtzlatest>") << v("x.y", 0, 0, 0) << kUnset << "";
    // A field past int range is clamped to the int maximum instead of wrapping.
    QTest::newRow("number beyond 32 bits") << body("<vtzlatest>99999999999.1</vtzlatest>")
                                           << v("99999999999.1", std::numeric_limits<int>::max(), 1, 0) << kUnset << "";
    // Text is not trimmed, yet a leading blank or line end does not stop the numbers from being
    // read.
    QTest::newRow("blanks and line ends stay in the text")
        << body("<vtzlatest> 10.2.1\n</vtzlatest><vtzupdatefrom>\n10.0.0</vtzupdatefrom>") << v(" 10.2.1\n", 10, 2, 1)
        << v("\n10.0.0", 10, 0, 0) << "";
    QTest::newRow("empty elements count as missing")
        << body("<vtzlatest></vtzlatest><vtzupdatefrom></vtzupdatefrom><url></url>") << kUnset << kUnset << "";
    // The first occurrence of each element wins, and the address is not checked here: "a" comes
    // back as is.
    QTest::newRow("first of two counts")
        << body("<vtzlatest>10.1.0</vtzlatest><vtzlatest>11.0.0</vtzlatest><url>a</url><url>b</url>")
        << v("10.1.0", 10, 1, 0) << kUnset << "a";
    // The unclosed value keeps everything up to the body end, numbers come from its leading
    // "10.2.1", and the inner element is still read on its own.
    QTest::newRow("unclosed element runs to the end of the body")
        << body("<vtzlatest>10.2.1<vtzupdatefrom>9.0.0</vtzupdatefrom>")
        << v("10.2.1<vtzupdatefrom>9.0.0</vtzupdatefrom>", 10, 2, 1) << v("9.0.0", 9, 0, 0) << "";
    // The outer value is the empty text before the inner opening tag, so it counts as missing.
    QTest::newRow("nested element is empty")
        << body("<vtzlatest><vtzlatest>3.0.0</vtzlatest></vtzlatest>") << kUnset << kUnset << "";
    // Entities are not decoded and outer blanks are kept; only offeredDownloadURL trims.
    QTest::newRow("value taken unchanged")
        << body("<url> https://a.de/?x=1&amp;y=2 </url>") << kUnset << kUnset << " https://a.de/?x=1&amp;y=2 ";
    QTest::newRow("empty page") << "" << kUnset << kUnset << "";
}

void TestVersionPage::readsPage()
{
    QFETCH(QString, page);
    QFETCH(Expected, latest);
    QFETCH(Expected, updateFrom);
    QFETCH(QString, url);
    const VersionPage read = readVersionPage(page);
    compareRecord(read.latest, latest);
    compareRecord(read.updateFrom, updateFrom);
    QCOMPARE(read.downloadURL, url);
}

void TestVersionPage::fieldsFollowTheLegacyRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::newRow("dots") << "10.2.1.5"
                          << ".";
    QTest::newRow("no separator") << "10"
                                  << ".";
    QTest::newRow("empty text") << ""
                                << ".";
    QTest::newRow("separators only") << "..."
                                     << ".";
    QTest::newRow("long separator") << "a<body>b<body>c</body>"
                                    << "<body>";
    QTest::newRow("separator at the ends") << "<b>x<b>"
                                           << "<b>";
}

void TestVersionPage::fieldsFollowTheLegacyRule()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    // Indexes up to 6 go past the field count of every row, so out-of-range indexes must match the
    // legacy result too.
    for (int index = 0; index <= 6; ++index)
        QCOMPARE(fieldOf(text, separator, index).toString(), legacy::NthField(text, separator, index));
}

void TestVersionPage::hugeAndBinaryPages()
{
    // A server gone wrong: 10 MB of dots inside an unclosed element, many body tags, raw bytes.
    const QString dots(10 * 1024 * 1024, u'.');
    // The whole unclosed value is kept: "7" plus every dot, and 7 as major version.
    VersionPage read = readVersionPage(QStringLiteral("<body><vtzlatest>7") + dots);
    QVERIFY(read.latest);
    QCOMPARE(read.latest->pMajorVersion, 7);
    QCOMPARE(read.latest->pShortVersion.size(), dots.size() + 1);

    QString bodies;
    // Half a million opening tags before a well-formed page: the second "<body>" already ends the
    // body, so no version is found.
    for (int i = 0; i < 500000; ++i)
        bodies += QStringLiteral("<body>");
    read = readVersionPage(bodies + body(kAll));
    QVERIFY(!read.latest);

    QByteArray bytes;
    // A fixed run of raw bytes, many of them not valid UTF-8, which QString::fromUtf8 replaces.
    for (int i = 0; i < 4096; ++i)
        bytes.append(char((i * 131 + 7) % 256));
    const QString binary = QString::fromUtf8(bytes);
    read = readVersionPage(QStringLiteral("<body><vtzlatest>") + binary +
                           QStringLiteral("</vtzlatest><vtzupdatefrom>") + binary);
    QVERIFY(read.latest);
    QVERIFY(read.updateFrom);
    // The unclosed update-from value is present as text, but hasVersionNumber finds no number in
    // it.
    QVERIFY(!hasVersionNumber(read.updateFrom->pShortVersion));
}

void TestVersionPage::versionNumberPresent_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("present");
    QTest::newRow("version") << "10.2.1" << true;
    QTest::newRow("line end first") << "\n10.2" << true;
    QTest::newRow("letters") << "x.y" << false;
    QTest::newRow("blank") << "  " << false;
    // A leading minus sign is not taken as a number.
    QTest::newRow("sign") << "-1.0" << false;
}

void TestVersionPage::versionNumberPresent()
{
    QFETCH(QString, text);
    QFETCH(bool, present);
    QCOMPARE(hasVersionNumber(text), present);
}

// Only https addresses with a host pass; surrounding white space is trimmed, the scheme is read
// without letter case, and the rest is returned unchanged.
void TestVersionPage::offeredDownload_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("offered");
    QTest::newRow("https") << "https://www.ostrelin.de/dl/kv.dmg"
                           << "https://www.ostrelin.de/dl/kv.dmg";
    QTest::newRow("trimmed") << " \n https://cdn.example.org/kv.dmg\t"
                             << "https://cdn.example.org/kv.dmg";
    // From fuzz_versionpage: a scheme is read without letter case and the address kept as given.
    QTest::newRow("scheme in mixed case") << "htTps://ps://www.ostrelin.ddmg" << "htTps://ps://www.ostrelin.ddmg";
    QTest::newRow("http") << "http://www.ostrelin.de/dl/kv.dmg"
                          << "";
    QTest::newRow("javascript") << "javascript:alert(1)"
                                << "";
    QTest::newRow("file") << "file:///etc/passwd"
                          << "";
    QTest::newRow("no host") << "https:///kv.dmg"
                             << "";
    QTest::newRow("capitals") << "HTTPS://www.ostrelin.de/dl/kv.dmg"
                              << "HTTPS://www.ostrelin.de/dl/kv.dmg";
    QTest::newRow("relative") << "/dl/kv.dmg"
                              << "";
    QTest::newRow("empty") << ""
                           << "";
    // A blank inside the address rejects it, unlike blanks around it, which are trimmed.
    QTest::newRow("blank inside") << "https://www.ostrelin.de/d l.dmg"
                                  << "";
}

void TestVersionPage::offeredDownload()
{
    QFETCH(QString, address);
    QFETCH(QString, offered);
    // An empty result means no download is offered.
    QCOMPARE(offeredDownloadURL(address), offered);
}

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this file.
QTEST_GUILESS_MAIN(TestVersionPage)
#include "tst_versionpage.moc"

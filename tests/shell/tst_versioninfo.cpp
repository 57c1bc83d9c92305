/*
 * Checks VersionInfo in two ways. A default-built object must carry the version numbers and
 * strings configured for this build. An object built from five texts must keep the long and short
 * texts as given and turn the major, minor and bug-fix texts into ints; the data rows in
 * fromTexts_data feed fromTexts.
 */
#include "VersionInfo.h"
#include "version_config.h"

#include <QTest>

class TestVersionInfo : public QObject {
    Q_OBJECT
  private slots:
    void runningProgram();
    void fromTexts_data();
    void fromTexts();
};

void TestVersionInfo::runningProgram() {
    // Default construction describes the running program, so every field must match the build's
    // configured values.
    const VersionInfo v;
    QCOMPARE(v.pMajorVersion, KV_VERSION_MAJOR);
    QCOMPARE(v.pMinorVersion, KV_VERSION_MINOR);
    QCOMPARE(v.pBugFixVersion, KV_VERSION_BUGFIX);
    QCOMPARE(v.pNonReleaseVersion, KV_BUILD_NUMBER);
    QCOMPARE(v.pShortVersion, QStringLiteral(KV_VERSION_STRING));
    // The long version only has to contain the short one, so any extra text around it is allowed.
    QVERIFY(v.pLongVersion.contains(v.pShortVersion));
    QCOMPARE(v.pShortVersion,
             QStringLiteral("%1.%2.%3").arg(KV_VERSION_MAJOR).arg(KV_VERSION_MINOR).arg(KV_VERSION_BUGFIX));
}

void TestVersionInfo::fromTexts_data() {
    QTest::addColumn<QStringList>("texts");  // long, major, minor, bug fix, short
    QTest::addColumn<QList<int>>("numbers"); // major, minor, bug fix
    QTest::newRow("10.2.1") << QStringList{"10.2.1", "10", "2", "1", "10.2.1"} << QList<int>{10, 2, 1};
    QTest::newRow("empty parts") << QStringList{"", "", "", "", ""} << QList<int>{0, 0, 0};
    // The expected numbers say how loose text is read: "beta" has no leading digits and gives 0,
    // "3abc" gives its leading 3, and " 4" gives 4 despite the leading space.
    QTest::newRow("not numbers") << QStringList{"x", "beta", "3abc", " 4", "y"} << QList<int>{0, 3, 4};
    // Values beyond int range are expected to clamp to the int limits, and "7.9" is expected to
    // give 7. The minimum is written as -2147483647 - 1 because 2147483648 does not fit in an int
    // literal.
    QTest::newRow("huge") << QStringList{"l", "99999999999", "-99999999999", "7.9", "s"}
                          << QList<int>{2147483647, -2147483647 - 1, 7};
}

void TestVersionInfo::fromTexts() {
    QFETCH(QStringList, texts);
    QFETCH(QList<int>, numbers);
    const VersionInfo v(texts[0], texts[1], texts[2], texts[3], texts[4]);
    QCOMPARE(v.pLongVersion, texts[0]);
    QCOMPARE(v.pShortVersion, texts[4]);
    QCOMPARE(v.pMajorVersion, numbers[0]);
    QCOMPARE(v.pMinorVersion, numbers[1]);
    QCOMPARE(v.pBugFixVersion, numbers[2]);
    // The non-release number is expected to be 0 after this constructor, whatever the texts are.
    QCOMPARE(v.pNonReleaseVersion, 0);
}

QTEST_GUILESS_MAIN(TestVersionInfo)
#include "tst_versioninfo.moc"

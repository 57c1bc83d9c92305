/*
 * Tests the preferences text format and the file handling around it. PreferencesClass::Read and
 * Write turn nine settings into Key=value lines after a Version line. PreferencesFile::load picks
 * the current file over the previous version's, reports first launch, falls back to defaults on
 * trouble and removes leftover temporary files of an interrupted save. PreferencesFile::save makes
 * the folder, writes the current file and leaves the old contents alone when it fails. Every check
 * compares through summary, which lists all nine fields in one fixed order.
 */
#include "BlockingFifo.h"
#include "PreferencesClass.h"
#include "PreferencesFields.h"
#include "PreferencesFile.h"
#include "SmallDisk.h"
#include "VersionInfo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

namespace {

// The exact bytes a default PreferencesClass writes with version 10: the Version line, then the
// nine settings, each ending in \n.
const QByteArray kDefaultFile = "Version=10.0\n"
                                "Connection=ConnectGeneric\n"
                                "LastClass=1\n"
                                "TargetProcessname=\n"
                                "TargetProcessCreator=\n"
                                "LinkLocked=false\n"
                                "ListFontName=System\n"
                                "ListFontSize=10\n"
                                "SentencesDBName=Formulierungshilfen.vqd\n"
                                "UseDuForm=false\n";

// The same defaults in summary order, which differs from the file's order: LinkLocked is third
// here but fifth among the settings in the file.
const QString kDefaults = QStringLiteral("ConnectGeneric|1|false|||System|10|Formulierungshilfen.vqd|false");

VersionInfo version10() {
    // Only major and minor reach the file, which gives "Version=10.0".
    return VersionInfo(QStringLiteral("10.0.3"), QStringLiteral("10"), QStringLiteral("0"),
                       QStringLiteral("3"), QStringLiteral("10.0.3"));
}

// All nine settings in one text, so a table row states every field it expects.
QString summary(const PreferencesClass& p) {
    // Field order is Connection, LastClass, LinkLocked, TargetProcessname, TargetProcessCreator,
    // ListFontName, ListFontSize, SentencesDBName, UseDuForm.
    return preferencesFields(p).join(u'|');
}

PreferencesClass readBytes(const QByteArray& bytes) {
    // QTextStream needs a non-const byte array, so it reads from a copy. Read starts from the
    // defaults, so an empty input yields kDefaults.
    QByteArray copy = bytes;
    QTextStream in(&copy, QIODevice::ReadOnly);
    PreferencesClass p;
    p.Read(in);
    return p;
}

QByteArray writeBytes(const PreferencesClass& p) {
    QByteArray out;
    QTextStream stream(&out);
    const bool ok = p.Write(stream, version10());
    // On failure it returns text that matches no expected value.
    return ok ? out : QByteArray("write failed");
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // A failing QVERIFY here returns only from this helper, but it still marks the test as failed.
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    // The "<missing>" marker differs from any expected file contents.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

class TestPreferences : public QObject {
    Q_OBJECT
  private slots:
    void defaultsAndExactDefaultFile();
    void read_data();
    void read();
    void writeThenReadKeepsEverything();
    void damagedFileGivesCleanSave();
    void firstLaunch_data();
    void firstLaunch();
    void noFolderGivesDefaultsAndWritesNothing();
    void folderFollowsXdgAndHome();
    void failedSaveKeepsOldFile();
    void saveMakesTheFolder_data();
    void saveMakesTheFolder();
    void loadClearsLeftoversOfAKilledSave_data();
    void loadClearsLeftoversOfAKilledSave();
    void fullDiskKeepsOldFile();
    void fifoGivesDefaults();
};

void TestPreferences::defaultsAndExactDefaultFile() {
    const PreferencesClass p;
    QCOMPARE(summary(p), kDefaults);
    QCOMPARE(writeBytes(p), kDefaultFile);
    // What we write reads back to the same settings.
    QCOMPARE(summary(readBytes(kDefaultFile)), kDefaults);
}

void TestPreferences::read_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty file") << QByteArray() << kDefaults;
    QTest::newRow("all set") << QByteArray(
                                    "Version=10.0\nConnection=ConectCustom\nLastClass=7\n"
                                    "TargetProcessname=Writer\nTargetProcessCreator=MSWD\nLinkLocked=true\n"
                                    "ListFontName=DejaVu Sans\nListFontSize=14\nSentencesDBName=x.vqd\n"
                                    "UseDuForm=true\n")
                             << QStringLiteral("ConectCustom|7|true|Writer|MSWD|DejaVu Sans|14|x.vqd|true");
    // Unknown connection names fall back to ConnectGeneric. In the next rows key and value match
    // regardless of case, and the value is stored in its known spelling.
    QTest::newRow("connection Custom") << QByteArray("Connection=Custom\n") << kDefaults;
    QTest::newRow("connection empty") << QByteArray("Connection=\n") << kDefaults;
    QTest::newRow("connection other case")
        << QByteArray("connection=conectcustom\n")
        << QStringLiteral("ConectCustom|1|false|||System|10|Formulierungshilfen.vqd|false");
    // Only "true", in any case, turns a flag on. "1" and "yes" leave LinkLocked false.
    QTest::newRow("locked 1") << QByteArray("LinkLocked=1\n") << kDefaults;
    QTest::newRow("locked yes") << QByteArray("LinkLocked=yes\n") << kDefaults;
    QTest::newRow("du TRUE") << QByteArray("UseDuForm=TRUE\n")
                             << QStringLiteral(
                                    "ConnectGeneric|1|false|||System|10|Formulierungshilfen.vqd|true");
    // The line is split at its first '=', so later '=' signs stay in the value.
    QTest::newRow("db name holds =") << QByteArray("SentencesDBName=a=b.vqd\n")
                                     << QStringLiteral("ConnectGeneric|1|false|||System|10|a=b.vqd|false");
    // An empty line ends reading, so LastClass=5 and UseDuForm=true after it are ignored.
    QTest::newRow("empty third line stops")
        << QByteArray("Version=10.0\nConnection=ConectCustom\n\nLastClass=5\nUseDuForm=true\n")
        << QStringLiteral("ConectCustom|1|false|||System|10|Formulierungshilfen.vqd|false");
    // LastClass is kept without a range check, as 0 and 99 both show.
    QTest::newRow("class 0 kept") << QByteArray("LastClass=0\n")
                                  << QStringLiteral(
                                         "ConnectGeneric|0|false|||System|10|Formulierungshilfen.vqd|false");
    QTest::newRow("class 99 kept")
        << QByteArray("LastClass=99\n")
        << QStringLiteral("ConnectGeneric|99|false|||System|10|Formulierungshilfen.vqd|false");
    // Numbers take their leading digits: "12abc" gives 12, an empty value gives 0, and an overflow
    // is clamped to 2147483647.
    QTest::newRow("number 12abc") << QByteArray("ListFontSize=12abc\n")
                                  << QStringLiteral(
                                         "ConnectGeneric|1|false|||System|12|Formulierungshilfen.vqd|false");
    QTest::newRow("number empty") << QByteArray("ListFontSize=\n")
                                  << QStringLiteral(
                                         "ConnectGeneric|1|false|||System|0|Formulierungshilfen.vqd|false");
    QTest::newRow("number huge")
        << QByteArray("LastClass=99999999999\n")
        << QStringLiteral("ConnectGeneric|2147483647|false|||System|10|Formulierungshilfen.vqd|false");
    // Version lines, unknown keys, an empty key and a line without '=' change nothing, while
    // LastClass=4 among them is still read.
    QTest::newRow("version and unknown keys")
        << QByteArray("Version=3.1\nFoo=bar\n=x\nnoequals\nLastClass=4\nVersion=garbage\n")
        << QStringLiteral("ConnectGeneric|4|false|||System|10|Formulierungshilfen.vqd|false");
    // A known key without '=' sets an empty value: LastClass becomes 0, UseDuForm false and
    // ListFontName empty.
    QTest::newRow("key without = takes an empty value")
        << QByteArray("LastClass=3\nUseDuForm=true\nListFontName=Arial\nLastClass\nUseDuForm\nListFontName\n")
        << QStringLiteral("ConnectGeneric|0|false||||10|Formulierungshilfen.vqd|false");
    QTest::newRow("repeated key later wins")
        << QByteArray("LastClass=3\nLastClass=8\n")
        << QStringLiteral("ConnectGeneric|8|false|||System|10|Formulierungshilfen.vqd|false");
    // CRLF and a lone CR both end a line, and a final line without an ending is still read.
    QTest::newRow("crlf ends")
        << QByteArray("Connection=ConectCustom\r\nLastClass=6\r\nTargetProcessname=Pages\r\n")
        << QStringLiteral("ConectCustom|6|false|Pages||System|10|Formulierungshilfen.vqd|false");
    QTest::newRow("cr ends") << QByteArray("Connection=ConectCustom\rLastClass=6\rTargetProcessname=Pages\r")
                             << QStringLiteral(
                                    "ConectCustom|6|false|Pages||System|10|Formulierungshilfen.vqd|false");
    QTest::newRow("no final line end")
        << QByteArray("LastClass=2")
        << QStringLiteral("ConnectGeneric|2|false|||System|10|Formulierungshilfen.vqd|false");
    QTest::newRow("umlauts utf8")
        << QByteArray("TargetProcessname=Schülerbögen\n")
        << QStringLiteral("ConnectGeneric|1|false|Schülerbögen||System|10|Formulierungshilfen.vqd|false");
    // The explicit length keeps the NUL bytes. Every line here holds bytes that fail the check, so
    // all settings stay at their defaults.
    QTest::newRow("binary") << QByteArray("\x00\x01\xff\xfeLastClass=5\x00\n\x89PNG\x1a\n", 18) << kDefaults;
    // The line holding a NUL is skipped while later lines are still read: LastClass becomes 5 and
    // the font stays System. The length is 14 + 1 + 2 + 12 = 29.
    QTest::newRow("binary line skipped, rest read")
        << QByteArray("ListFontName=a\x00"
                      "b\nLastClass=5\n",
                      29)
        << QStringLiteral("ConnectGeneric|5|false|||System|10|Formulierungshilfen.vqd|false");
    // A 10000-character line is dropped whole rather than cut, and the line after it is read.
    QTest::newRow("overlong line skipped")
        << (QByteArray("ListFontName=") + QByteArray(10000, 'x') + "\nLastClass=3\n")
        << QStringLiteral("ConnectGeneric|3|false|||System|10|Formulierungshilfen.vqd|false");
    // Found with the preferences fuzz target: the read stops at 64K characters, and the piece of
    // the line it stopped in was taken as a whole line, here with half of an emoji as the font
    // name, which the next save could not write back.
    const QByteArray filler = QByteArray("Unknown=") + QByteArray(990, 'a') + "\n";
    // filler is 8 + 990 + 1 = 999 bytes, so 65 copies plus the 16-byte ListFontSize line make
    // 64951. The 'b' run is 65536 − 1 − 64951 − 13 = 571 long, so a cut at 65536 characters lands
    // inside the character that follows it. The expected result drops that font line but keeps
    // size 12.
    QByteArray big = filler.repeated(65) + "ListFontSize=12\n";
    big += "ListFontName=" + QByteArray(65536 - 1 - big.size() - 13, 'b') + "\xf0\x9f\x98\x80 Sans\n";
    QTest::newRow("line cut by the size limit") << big << QStringLiteral("ConnectGeneric|1|false|||System|12|"
                                                                         "Formulierungshilfen.vqd|false");
    // Each "Unknown=x\r" is 10 bytes, so 6600 of them push the final line past the limit. The
    // first LastClass=4 is kept, and the ListFontName after the limit is not read.
    QTest::newRow("cr lines over the size limit keep their start")
        << (QByteArray("LastClass=4\r") + QByteArray("Unknown=x\r").repeated(6600) + "ListFontName=abc\r")
        << QStringLiteral("ConnectGeneric|4|false|||System|10|Formulierungshilfen.vqd|false");
}

void TestPreferences::read() {
    QFETCH(QByteArray, file);
    QFETCH(QString, expected);
    QCOMPARE(summary(readBytes(file)), expected);
}

void TestPreferences::writeThenReadKeepsEverything() {
    // Every field is set away from its default, including a negative class, a font size of 0, an
    // '=' in a path and a non-ASCII name.
    PreferencesClass p;
    p.SetConnectionType(QStringLiteral("ConectCustom"));
    p.SetLastClass(-3);
    p.SetLinkLocked(true);
    p.SetTargetProcessname(QStringLiteral("Textverarbeitung Ä"));
    p.SetTargetProcessCreator(QStringLiteral("C#+A"));
    p.SetListFontName(QStringLiteral("DejaVu Serif"));
    p.SetListFontSize(0);
    p.SetSentencesDBName(QStringLiteral("/home/x/Formulierungshilfen=alt.vqd"));
    p.SetUseDu(true);
    const QByteArray bytes = writeBytes(p);
    // 10 line ends: the Version line plus nine settings.
    QCOMPARE(bytes.count('\n'), 10);
    QCOMPARE(summary(readBytes(bytes)), summary(p));

    // A line break inside a value must not make a line of its own.
    PreferencesClass broken;
    // The value holds \n and \r. After writing, the file still has 10 lines and no CR, and the
    // injected LastClass=9 does not come back.
    broken.SetTargetProcessname(QStringLiteral("a\nLastClass=9\rb"));
    const QByteArray brokenBytes = writeBytes(broken);
    QCOMPARE(brokenBytes.count('\n'), 10);
    QVERIFY(!brokenBytes.contains('\r'));
    QCOMPARE(readBytes(brokenBytes).GetLastClass(), 1);

    PreferencesClass emptyName;
    emptyName.SetTargetProcessname(QString());
    // An empty value is written as the key with an empty value, not left out.
    QVERIFY(writeBytes(emptyName).contains("\nTargetProcessname=\n"));
}

void TestPreferences::damagedFileGivesCleanSave() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The first line holds a NUL and is skipped. The bare LastClass sets 0, then "12abc" sets 12,
    // and the later line wins. The explicit length 40 ends right after that line.
    writeFile(dir.filePath(PreferencesFile::currentFileName()),
              QByteArray("\xff\xfe\x00garbage\r\nLastClass\r\nLastClass=12abc\r\n\r\n", 40));
    const PreferencesFile::Loaded loaded = PreferencesFile::load(dir.path());
    // The file exists, so even damaged contents do not count as a first launch.
    QVERIFY(!loaded.firstLaunch);
    // The save writes the regular format, which matches the default file except for LastClass=12.
    QVERIFY(PreferencesFile::save(dir.path(), *loaded.prefs, version10()));
    QByteArray expected = kDefaultFile;
    expected.replace("LastClass=1\n", "LastClass=12\n");
    QCOMPARE(fileBytes(dir.filePath(PreferencesFile::currentFileName())), expected);
}

void TestPreferences::firstLaunch_data() {
    // kv10 is written to the current file name and kv9 to the previous one.
    QTest::addColumn<QByteArray>("kv10"); // "<none>" = no such file
    QTest::addColumn<QByteArray>("kv9");
    QTest::addColumn<bool>("firstLaunch");
    QTest::addColumn<int>("lastClass");
    QTest::addColumn<QByteArray>("kv9After");

    const QByteArray none = "<none>";
    // Neither file: first launch, defaults, and an empty previous-version file left behind.
    QTest::newRow("neither") << none << none << true << 1 << QByteArray();
    // Only the previous version's file: its settings are used and the file is left as it was.
    QTest::newRow("only kv9") << none << QByteArray("LastClass=7\n") << false << 7
                              << QByteArray("LastClass=7\n");
    // An empty previous-version file still ends first launch.
    QTest::newRow("only empty kv9 (quit before save)") << none << QByteArray() << false << 1 << QByteArray();
    QTest::newRow("only kv10") << QByteArray("LastClass=4\n") << none << false << 4 << none;
    // With both files the current one wins, and the older file is left untouched.
    QTest::newRow("both: kv10 wins") << QByteArray("LastClass=4\n") << QByteArray("LastClass=7\n") << false
                                     << 4 << QByteArray("LastClass=7\n");
}

void TestPreferences::firstLaunch() {
    QFETCH(QByteArray, kv10);
    QFETCH(QByteArray, kv9);
    QFETCH(bool, firstLaunch);
    QFETCH(int, lastClass);
    QFETCH(QByteArray, kv9After);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString kv10Path = dir.filePath(PreferencesFile::currentFileName());
    const QString kv9Path = dir.filePath(PreferencesFile::previousFileName());
    if (kv10 != "<none>")
        writeFile(kv10Path, kv10);
    if (kv9 != "<none>")
        writeFile(kv9Path, kv9);

    const PreferencesFile::Loaded loaded = PreferencesFile::load(dir.path());
    QCOMPARE(loaded.firstLaunch, firstLaunch);
    QCOMPARE(loaded.prefs->GetLastClass(), lastClass);
    QCOMPARE(QFile::exists(kv9Path) ? fileBytes(kv9Path) : QByteArray("<none>"), kv9After);

    // Saving writes only the current file; the previous version's stays as it was.
    QVERIFY(PreferencesFile::save(dir.path(), *loaded.prefs, version10()));
    // Reloaded after the save, the same class now comes from the current file.
    QCOMPARE(PreferencesFile::load(dir.path()).prefs->GetLastClass(), lastClass);
    QCOMPARE(QFile::exists(kv9Path) ? fileBytes(kv9Path) : QByteArray("<none>"), kv9After);
    QVERIFY(!PreferencesFile::load(dir.path()).firstLaunch);
}

void TestPreferences::noFolderGivesDefaultsAndWritesNothing() {
    // An empty folder means no settings location: defaults, no first launch, and a save that fails
    // with an error text.
    const PreferencesFile::Loaded loaded = PreferencesFile::load(QString());
    QVERIFY(!loaded.firstLaunch);
    QCOMPARE(summary(*loaded.prefs), kDefaults);
    QString error;
    QVERIFY(!PreferencesFile::save(QString(), *loaded.prefs, version10(), &error));
    QVERIFY(!error.isEmpty());
}

void TestPreferences::folderFollowsXdgAndHome() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldXdg = qgetenv("XDG_CONFIG_HOME");

    const QString xdg = dir.filePath(QStringLiteral("xdg/config"));
    qputenv("XDG_CONFIG_HOME", xdg.toUtf8());
    QCOMPARE(PreferencesFile::folder(), xdg);
    // folder() also creates the XDG directory.
    QVERIFY(QFileInfo(xdg).isDir());

    qunsetenv("XDG_CONFIG_HOME");
    qputenv("HOME", dir.path().toUtf8());
    // Without XDG_CONFIG_HOME the folder is .config under HOME.
    QCOMPARE(PreferencesFile::folder(), dir.filePath(QStringLiteral(".config")));

    // A relative XDG_CONFIG_HOME is invalid by the XDG rules and is passed over.
    qputenv("XDG_CONFIG_HOME", "relative/path");
    QCOMPARE(PreferencesFile::folder(), dir.filePath(QStringLiteral(".config")));

    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("HOME");
    // With neither variable set the folder is empty, the case handled in
    // noFolderGivesDefaultsAndWritesNothing.
    QCOMPARE(PreferencesFile::folder(), QString());

    qputenv("HOME", oldHome);
    if (oldXdg.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldXdg);
}

void TestPreferences::failedSaveKeepsOldFile() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(PreferencesFile::currentFileName());
    writeFile(path, kDefaultFile);
    // A folder that is a plain file cannot take the new file.
    const QString notAFolder = path;
    PreferencesClass p;
    p.SetLastClass(5);
    QString error;
    QVERIFY(!PreferencesFile::save(notAFolder, p, version10(), &error));
    QVERIFY(!error.isEmpty());
    // The existing file keeps the bytes it had before the failed save.
    QCOMPARE(fileBytes(path), kDefaultFile);
}

void TestPreferences::saveMakesTheFolder_data()
{
    QTest::addColumn<QString>("folder"); // below the temporary folder; "datei" there is a plain file
    QTest::addColumn<bool>("saved");
    // Missing levels are created. "datei/config" would have to lie under a plain file, so that
    // save must fail.
    QTest::newRow("missing folders are made") << "neu/config" << true;
    QTest::newRow("a plain file in the way") << "datei/config" << false;
}

// The folder is made by the save; when it can't be, the save fails and names the folder.
void TestPreferences::saveMakesTheFolder()
{
    QFETCH(QString, folder);
    QFETCH(bool, saved);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeFile(dir.filePath(QStringLiteral("datei")), "x");
    const QString path = dir.filePath(folder);
    QString error;
    QCOMPARE(PreferencesFile::save(path, PreferencesClass(), version10(), &error), saved);
    if (saved) {
        QCOMPARE(fileBytes(QDir(path).filePath(PreferencesFile::currentFileName())), kDefaultFile);
        QVERIFY(error.isEmpty());
    } else {
        // The error names the folder path in the quotes used here.
        QCOMPARE(error, QStringLiteral("der Ordner „%1“ kann nicht angelegt werden").arg(path));
        // The file that was in the way keeps its contents.
        QCOMPARE(fileBytes(dir.filePath(QStringLiteral("datei"))), QByteArray("x"));
    }
}

void TestPreferences::loadClearsLeftoversOfAKilledSave_data() {
    QTest::addColumn<bool>("withFile");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    const QString kv10 = PreferencesFile::currentFileName();
    const QString kv9 = PreferencesFile::previousFileName();
    // Found by the kill test: the save's temporary file stays when the save is killed.
    QTest::newRow("temporary file of a killed save")
        << true << QStringList{kv10 + ".kvsave-BSDyzT", kv10 + ".kvsave-a1b2C3"} << QStringList{kv10};
    // Without a current file the leftover is still deleted. The previous-version file appears
    // because load leaves it on first launch, and the leftover's LastClass=9 is not read.
    QTest::newRow("killed before the first save") << false << QStringList{kv10 + ".kvsave-Qx09zz"} << QStringList{kv9};
    // The teacher's own copies, and names like ours that the save never makes.
    const QStringList foreign{kv10 + ".backup",        kv10 + ".kopie1",       kv10 + ".bak",
                              kv10 + ".BSDyzT",        kv10 + ".kvsave-BSDyz", kv10 + ".kvsave-BSDyzT1",
                              kv10 + ".kvsave-BS-yzT", kv9 + ".kvsave-BSDyzT", "other.prf.kvsave-BSDyzT"};
    QTest::newRow("other files stay") << true << foreign << (QStringList{kv10} + foreign);
}

void TestPreferences::loadClearsLeftoversOfAKilledSave() {
    QFETCH(bool, withFile);
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (withFile)
        writeFile(dir.filePath(PreferencesFile::currentFileName()), "LastClass=4\n");
    for (const QString& name : before)
        writeFile(dir.filePath(name), "LastClass=9\n");
    const PreferencesFile::Loaded loaded = PreferencesFile::load(dir.path());
    QCOMPARE(loaded.prefs->GetLastClass(), withFile ? 4 : 1);
    // Hidden files are listed too, so no leftover escapes the comparison.
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    after.sort();
    QCOMPARE(left, after);
}

// On a full disk the new contents never reach the disk: the save says so, and the old file with
// the teacher's settings stays as it was instead of being replaced by an empty one.
void TestPreferences::fullDiskKeepsOldFile() {
    SmallDisk disk;
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.refusal()));
    const QString folder = disk.filePath(QStringLiteral("config"));
    QVERIFY(QDir().mkpath(folder));
    PreferencesClass before;
    before.SetTargetProcessname(QStringLiteral("Writer"));
    before.SetSentencesDBName(QStringLiteral("Klasse7.vqd"));
    before.SetUseDu(true);
    // The first save succeeds while there is still space.
    QVERIFY(PreferencesFile::save(folder, before, version10()));
    const QByteArray good = fileBytes(QDir(folder).filePath(PreferencesFile::currentFileName()));
    QVERIFY(good.contains("SentencesDBName=Klasse7.vqd"));

    QVERIFY(disk.fill());
    PreferencesClass after = before;
    after.SetLastClass(9);
    QString error;
    QVERIFY(!PreferencesFile::save(folder, after, version10(), &error));
    QCOMPARE(error, QStringLiteral("der Datenträger ist voll"));
    // After the disk is filled, the failed save leaves the earlier good contents byte for byte.
    QCOMPARE(fileBytes(QDir(folder).filePath(PreferencesFile::currentFileName())), good);
    // No temporary file is left behind to take the space.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{PreferencesFile::currentFileName()});
}

// A FIFO in the settings file's place is never waited on: the start goes on with the defaults.
void TestPreferences::fifoGivesDefaults() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // BlockingFifo creates a FIFO in place of the current file and records whether anything opened
    // it and waited.
    BlockingFifo fifo(dir.filePath(PreferencesFile::currentFileName()));
    QVERIFY(fifo.isMade());
    const PreferencesFile::Loaded loaded = PreferencesFile::load(dir.path());
    QVERIFY2(!fifo.wasWaitedOn(), "the FIFO was opened and waited on");
    // The path exists, so this is not a first launch, and the defaults are used.
    QVERIFY(!loaded.firstLaunch);
    QCOMPARE(summary(*loaded.prefs), kDefaults);
    // Said, naming the file, so the start can tell the teacher.
    QVERIFY2(loaded.problem.contains(QStringLiteral("„%1“").arg(dir.filePath(PreferencesFile::currentFileName()))),
             qPrintable(loaded.problem));
}

// No widgets are used here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestPreferences)
#include "tst_preferences.moc"

// The causes a failed read or save names: every error the file system gives on those ways reads as
// German words a teacher can act on, never as a bare number.
#include "FileCause.h"

#include <QTest>

#include <cerrno>

using Access = FileCause::Access;
// Registers the enum with the meta-type system so that addColumn and QFETCH can use it as a column
// type.
Q_DECLARE_METATYPE(FileCause::Access)

class TestFileCause : public QObject
{
    Q_OBJECT
private slots:
    void causeInGerman_data();
    void causeInGerman();
};

// Each row pairs an errno value and an access direction with the exact German text; ELOOP, ENOTDIR
// and ENAMETOOLONG give one text in both directions, while EIO, EACCES and ENOENT show that the
// direction can change it.
void TestFileCause::causeInGerman_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<Access>("access");
    QTest::addColumn<QString>("cause");
    const Access r = Access::Reading;
    const Access w = Access::Writing;
    QTest::newRow("ELOOP, reading") << ELOOP << r
                                    << "zu viele symbolische Verknüpfungen (Verknüpfung auf sich selbst?)";
    QTest::newRow("ELOOP, writing") << ELOOP << w
                                    << "zu viele symbolische Verknüpfungen (Verknüpfung auf sich selbst?)";
    QTest::newRow("EEXIST") << EEXIST << w << "die Datei ist bereits vorhanden";
    QTest::newRow("ENOTDIR, reading") << ENOTDIR << r << "der Ordner ist nicht mehr vorhanden";
    QTest::newRow("ENOTDIR, writing") << ENOTDIR << w << "der Ordner ist nicht mehr vorhanden";
    QTest::newRow("EISDIR") << EISDIR << w << "unter diesem Namen gibt es einen Ordner";
    // ENOTEMPTY reads as a folder in the way, the same text as EISDIR.
    QTest::newRow("ENOTEMPTY (renamed onto a folder)") << ENOTEMPTY << w << "unter diesem Namen gibt es einen Ordner";
    QTest::newRow("ENAMETOOLONG, reading") << ENAMETOOLONG << r << "der Dateiname ist zu lang";
    QTest::newRow("ENAMETOOLONG, writing") << ENAMETOOLONG << w << "der Dateiname ist zu lang";
    QTest::newRow("EXDEV") << EXDEV << w << "die Datei liegt auf einem anderen Datenträger als ihr Ordner";
    QTest::newRow("EBUSY") << EBUSY << w << "die Datei oder ihr Ordner wird gerade vom System benutzt";
    QTest::newRow("ETXTBSY") << ETXTBSY << w << "die Datei wird gerade von einem laufenden Programm benutzt";
    // A held lock and a file that a running program is using (ETXTBSY) get different texts; where
    // EWOULDBLOCK equals EAGAIN, this row and the next check one code in both directions.
    QTest::newRow("EWOULDBLOCK (a lock another program holds)")
        << EWOULDBLOCK << w << "die Datei wird gerade von einem anderen Programm benutzt";
    QTest::newRow("EAGAIN, reading") << EAGAIN << r << "die Datei wird gerade von einem anderen Programm benutzt";
    // The per-process and the system-wide limit on open files share one text.
    QTest::newRow("EMFILE") << EMFILE << r << "zu viele Dateien sind gerade geöffnet";
    QTest::newRow("ENFILE") << ENFILE << w << "zu viele Dateien sind gerade geöffnet";
    QTest::newRow("ENOMEM") << ENOMEM << r << "zu wenig Arbeitsspeicher";
    QTest::newRow("EINVAL (a name a FAT stick refuses)")
        << EINVAL << w << "der Dateiname ist auf diesem Datenträger nicht erlaubt";
    // Three distinct codes all read as a drive that is no longer connected.
    QTest::newRow("ENXIO") << ENXIO << r << "der Datenträger ist nicht mehr verbunden";
    QTest::newRow("ENODEV") << ENODEV << w << "der Datenträger ist nicht mehr verbunden";
    QTest::newRow("ESTALE") << ESTALE << r << "der Datenträger ist nicht mehr verbunden";
    QTest::newRow("ETIMEDOUT (network share)") << ETIMEDOUT << r << "der Netzwerk-Datenträger antwortet nicht";
    QTest::newRow("EHOSTDOWN (network share)") << EHOSTDOWN << w << "der Netzwerk-Datenträger antwortet nicht";
    QTest::newRow("EIO, reading") << EIO << r << "der Datenträger meldet einen Lesefehler";
    QTest::newRow("EIO, writing") << EIO << w << "der Datenträger meldet einen Schreibfehler";
    QTest::newRow("ENOSPC") << ENOSPC << w << "der Datenträger ist voll";
    // A quota limit reads as a full drive, like ENOSPC.
    QTest::newRow("EDQUOT") << EDQUOT << w << "der Datenträger ist voll";
    QTest::newRow("EROFS") << EROFS << w << "der Datenträger ist schreibgeschützt";
    QTest::newRow("EFBIG") << EFBIG << w << "die Datei ist zu groß für den Datenträger";
    QTest::newRow("EACCES, reading") << EACCES << r << "keine Leserechte für die Datei oder ihren Ordner";
    QTest::newRow("EACCES, writing") << EACCES << w << "keine Schreibrechte im Ordner der Datei";
    // Reading means the file itself is missing, while writing means the folder it goes into is.
    QTest::newRow("ENOENT, reading") << ENOENT << r << "die Datei ist nicht vorhanden";
    QTest::newRow("ENOENT, writing") << ENOENT << w << "der Ordner ist nicht mehr vorhanden";
    // Only what no file operation here gives keeps its number, so a report can still name it.
    QTest::newRow("ECHILD, never met on a file")
        << ECHILD << r << QStringLiteral("unbekannter Fehler (Code %1)").arg(ECHILD);
}

// Fetches each column by name and compares it with FileCause::text for that code and direction.
void TestFileCause::causeInGerman()
{
    QFETCH(int, code);
    QFETCH(Access, access);
    QFETCH(QString, cause);
    QCOMPARE(FileCause::text(code, access), cause);
}

// The GUI-less main gives a QCoreApplication, which is enough since nothing here uses widgets.
QTEST_GUILESS_MAIN(TestFileCause)
#include "tst_filecause.moc"

// Files the program replaces and the files it reads by name: only regular files are read, a save
// names its temporary file so that the clean-up removes nothing of the teacher's, and a failed
// save says why in German.
#include "AsNobody.h"
#include "BlockingFifo.h"
#include "RegularFile.h"
#include "SafeSave.h"
#include "SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Creates or truncates the file and checks that every byte went out. A failure is recorded against
// the running test.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Reads through RegularFile::openForReading, so links are followed but a FIFO or device is never
// read. The marker makes a refused read fail a comparison visibly instead of passing as an empty
// file.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return RegularFile::openForReading(file) ? file.readAll() : QByteArray("<unreadable>");
}

// Hidden and system entries are listed too, so a leftover temporary file, a socket or a dangling
// link would show. The list is sorted by name, so two listings compare directly.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Binding makes a socket node at path. Closing the descriptor right away leaves that node in the
// folder, where the read tests find it.
bool bindSocket(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // sun_path must keep room for the terminating zero, which the zero-initialised address already
    // holds; a path that would fill it completely is refused.
    if (size_t(name.size()) >= sizeof address.sun_path)
        return false;
    memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // The short-circuit keeps bind from running on a socket that failed to open.
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return bound;
}

// The save as an ordinary user gives it (root may write any file): "ok", the reason, or empty when
// the test cannot take another user's rights.
QString writeAsNobody(const QString& path, const QByteArray& bytes)
{
    // runAsNobody gives no value when the test cannot switch users. value_or turns that into the
    // empty string that callers treat as a reason to skip, distinct from "ok" and from any reason.
    return runAsNobody([&] {
               QString why;
               return SafeSave::write(path, bytes, &why) ? QStringLiteral("ok") : why;
           })
        .value_or(QString());
}

// Another program opening the document meanwhile: its clean-up in a child process. Gives how many
// files it removed, or -1.
int removeLeftoversInAnotherProgram(const QString& document)
{
    // The child's count comes back as its exit status, which keeps only 8 bits. The cap keeps
    // large counts readable: 300 would otherwise arrive as 44.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(std::min(SafeSave::removeLeftovers(document), 100));
    int status = 0;
    // A failed fork, a failed wait or a child that did not exit normally all give -1, which no
    // count can equal.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// A save of bytes killed between its last write and its rename, in a child process.
bool killSaveBeforeRename(const QString& path, const QByteArray& bytes)
{
    // The hook kills the child with SIGKILL as soon as the save reports Step::Written. The process
    // then ends after its last write and before its rename, with no chance to clean up.
    const pid_t child = ::fork();
    if (child == 0) {
        SafeSave::setTestHooks({[](SafeSave::Step step, const QString&) {
                                    if (step == SafeSave::Step::Written)
                                        ::kill(::getpid(), SIGKILL);
                                },
                                false});
        // _exit(0) is reached only if the hook never fired. The parent then sees a normal exit and
        // returns false.
        SafeSave::write(path, bytes);
        ::_exit(0);
    }
    int status = 0;
    // True only when the child died of SIGKILL, that is, when the save got as far as Written.
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

} // namespace

// Works on the real file system. Rows that need another user's rights or a mounted small disk skip
// when these cannot be had.
class TestSafeSave : public QObject
{
    Q_OBJECT
private slots:
    void onlyRegularFilesAreRead_data();
    void onlyRegularFilesAreRead();
    void readFailureSaysWhyInGerman_data();
    void readFailureSaysWhyInGerman();
    void leftoversAreOnlyOurs_data();
    void leftoversAreOnlyOurs();
    void aRunningSaveIsNoLeftover();
    void leftoversBesideALinksTarget_data();
    void leftoversBesideALinksTarget();
    void aCleanUpMeanwhileLeavesTheSaveAlone_data();
    void aCleanUpMeanwhileLeavesTheSaveAlone();
    void aNameNearTheLimitIsSavedAgain();
    void replaceKeepsModeAndLink_data();
    void replaceKeepsModeAndLink();
    void failureSaysWhyInGerman_data();
    void failureSaysWhyInGerman();
};

void TestSafeSave::onlyRegularFilesAreRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("regular");
    QTest::newRow("file") << "file" << true;
    QTest::newRow("link to a file") << "link to file" << true;
    QTest::newRow("FIFO") << "fifo" << false;
    QTest::newRow("link to a FIFO") << "link to fifo" << false;
    QTest::newRow("socket") << "socket" << false;
    QTest::newRow("device") << "device" << false;
    QTest::newRow("folder") << "folder" << false;
    QTest::newRow("missing") << "missing" << false;
    QTest::newRow("dangling link") << "dangling link" << false;
}

void TestSafeSave::onlyRegularFilesAreRead()
{
    QFETCH(QString, kind);
    QFETCH(bool, regular);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Anna.kvk"));
    const QString real = dir.filePath(QStringLiteral("echt"));
    std::unique_ptr<BlockingFifo> fifo;
    // For the link kinds, the content goes into "echt" and path becomes a link to it.
    if (kind == "file" || kind == "link to file")
        writeFile(kind == "file" ? path : real, "Inhalt");
    if (kind == "fifo" || kind == "link to fifo") {
        // The FIFO object lives until the end of the test, so its last check can tell whether
        // openForReading opened it and blocked waiting for a writer.
        fifo = std::make_unique<BlockingFifo>(kind == "fifo" ? path : real);
        QVERIFY(fifo->isMade());
    }
    // "dangling link" does not start with "link", hence the second test. In that case "echt" is
    // never made, so the link points at nothing.
    if (kind.startsWith("link") || kind == "dangling link")
        QVERIFY(QFile::link(real, path));
    // Binding can fail, for example when the temporary folder's path is too long for sun_path; the
    // row is then skipped rather than failed.
    if (kind == "socket" && !bindSocket(path))
        QSKIP("no socket can be bound in the temporary folder");
    // A link to /dev/null, a character device, checks that following a link does not let a device
    // through.
    if (kind == "device")
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), path));
    if (kind == "folder")
        QVERIFY(QDir().mkdir(path));

    // isRegular and openForReading must agree for every kind.
    QCOMPARE(RegularFile::isRegular(path), regular);
    QFile file(path);
    QString why;
    QCOMPARE(RegularFile::openForReading(file, &why), regular);
    if (regular)
        QCOMPARE(file.readAll(), QByteArray("Inhalt"));
    else
        QVERIFY(!why.isEmpty());
    if (fifo)
        QVERIFY2(!fifo->wasWaitedOn(), "the FIFO was opened and waited on");
}

void TestSafeSave::readFailureSaysWhyInGerman_data()
{
    QTest::addColumn<QString>("fault");
    // These rows run as another user, since root reads past any permission.
    QTest::addColumn<bool>("asNobody"); // root may read any file
    QTest::addColumn<QString>("cause");
    QTest::newRow("missing") << "missing" << false << "die Datei ist nicht vorhanden";
    QTest::newRow("dangling link") << "dangling link" << false << "die Datei ist nicht vorhanden";
    QTest::newRow("folder now a file") << "folder now a file" << false << "der Ordner ist nicht mehr vorhanden";
    QTest::newRow("no read rights") << "file 0600" << true << "keine Leserechte für die Datei oder ihren Ordner";
    QTest::newRow("folder closed") << "folder 0644" << true << "keine Leserechte für die Datei oder ihren Ordner";
    QTest::newRow("link to itself") << "loop" << false
                                    << "zu viele symbolische Verknüpfungen (Verknüpfung auf sich selbst?)";
}

void TestSafeSave::readFailureSaysWhyInGerman()
{
    QFETCH(QString, fault);
    QFETCH(bool, asNobody);
    QFETCH(QString, cause);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The outer folder is opened to others so the other user reaches "Klasse 7b". Otherwise its
    // rights fail at the outer folder instead of the one under test.
    QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString folder = dir.filePath(QStringLiteral("Klasse 7b"));
    QVERIFY(QDir().mkdir(folder));
    QString path = QDir(folder).filePath(QStringLiteral("Anna.kvk"));
    if (fault == "dangling link")
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("weg.kvk")), path));
    // A link to itself makes every open fail with too many levels of links.
    if (fault == "loop")
        QVERIFY(QFile::link(path, path));
    // "folder 0644" starts with "folder 0" while "folder now a file" does not. The file is written
    // before any chmod, while its folder is still writable.
    if (fault.startsWith("file") || fault.startsWith("folder 0"))
        writeFile(path, "<KorvenalKopfnoten/>");
    if (fault == "file 0600")
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0600), 0);
    // 0644 on a folder takes away the right to search it. The file inside cannot be reached, which
    // counts as having no read rights.
    if (fault == "folder 0644")
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0644), 0);
    // The folder becomes a plain file of the same name, so the document's path now runs through
    // something that is not a folder.
    if (fault == "folder now a file") {
        QVERIFY(QDir(folder).removeRecursively());
        writeFile(folder, "kein Ordner");
    }

    // "<gelesen>" stands for a read that succeeded, so a row that should fail shows a clear value
    // in the comparison.
    const auto read = [path]() {
        QFile file(path);
        QString why;
        return RegularFile::openForReading(file, &why) ? QStringLiteral("<gelesen>") : why;
    };
    // Rows run as the current user wrap read()'s result in the optional directly; only runAsNobody
    // can leave it empty.
    const std::optional<QString> why = asNobody ? runAsNobody(read) : read();
    if (!why)
        QSKIP("the test cannot take another user's rights here");
    QCOMPARE(*why, cause);
}

void TestSafeSave::leftoversAreOnlyOurs_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("removed");
    // A leftover's name is the document's full name, the marker, then exactly six letters or
    // digits. Each later row changes one part of that pattern.
    QTest::newRow("killed save") << "Anna.kvk.kvsave-Xy12Ab" << true;
    QTest::newRow("teacher's backup") << "Anna.kvk.backup" << false;
    QTest::newRow("teacher's copy") << "Anna.kvk.kopie1" << false;
    QTest::newRow("six letters without our marker") << "Anna.kvk.Xy12Ab" << false;
    QTest::newRow("five letters") << "Anna.kvk.kvsave-Xy12A" << false;
    QTest::newRow("seven letters") << "Anna.kvk.kvsave-Xy12Abc" << false;
    QTest::newRow("not letters") << "Anna.kvk.kvsave-Xy-2Ab" << false;
    QTest::newRow("another document's") << "Bert.kvk.kvsave-Xy12Ab" << false;
    // The match is case-sensitive: "anna.kvk" is not the document "Anna.kvk".
    QTest::newRow("other case") << "anna.kvk.kvsave-Xy12Ab" << false;
}

void TestSafeSave::leftoversAreOnlyOurs()
{
    QFETCH(QString, name);
    QFETCH(bool, removed);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString document = dir.filePath(QStringLiteral("Anna.kvk"));
    writeFile(document, "<KorvenalKopfnoten/>");
    writeFile(dir.filePath(name), "Eigenes");
    // removeLeftovers returns how many files it removed. The document itself must never be among
    // them.
    QCOMPARE(SafeSave::removeLeftovers(document), removed ? 1 : 0);
    QCOMPARE(QFile::exists(dir.filePath(name)), !removed);
    QVERIFY(QFile::exists(document));
}

// Two programs on one folder: the one that opens the document must not take away the temporary
// file the other is still writing, or that save fails at its rename.
void TestSafeSave::aRunningSaveIsNoLeftover()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString document = dir.filePath(QStringLiteral("Anna.kvk"));
    writeFile(document, "<KorvenalKopfnoten/>");
    // Built with the same marker removeLeftovers looks for, plus six letters, this name would be
    // removed if it were not locked.
    const QString running = document + SafeSave::temporaryMarker() + QStringLiteral("Xy12Ab");
    writeFile(running, "halb geschrieben");
    const int fd = ::open(QFile::encodeName(running).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    // The exclusive flock stands for a save that is still writing; LOCK_NB makes the test fail
    // instead of blocking. flock locks belong to the open file description, so removeLeftovers'
    // own open in this same process still finds the file locked.
    QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);

    QCOMPARE(SafeSave::removeLeftovers(document), 0);
    QVERIFY(QFile::exists(running));

    // Once that save is gone without its rename, the file is a leftover like any other.
    ::close(fd);
    // Closing the only descriptor released the lock, so the file now counts as a leftover.
    QCOMPARE(SafeSave::removeLeftovers(document), 1);
    QVERIFY(!QFile::exists(running));
}

void TestSafeSave::leftoversBesideALinksTarget_data()
{
    // The document the teacher opens, the links it goes through, and the file they name at last.
    QTest::addColumn<QStringList>("links");
    // Each link points to the next, and the last one points to target.
    QTest::addColumn<QString>("target");
    QTest::newRow("link in the same folder") << QStringList{"Anna.kvk"} << "Anna Lena.kvk";
    QTest::newRow("link into another folder") << QStringList{"Anna.kvk"} << "Klasse 7b/Anna.kvk";
    // Anna.kvk leads to Verweise/Anna.kvk, and that leads to "Klasse 7b/Anna Lena.kvk".
    QTest::newRow("chain of links") << QStringList{"Anna.kvk", "Verweise/Anna.kvk"} << "Klasse 7b/Anna Lena.kvk";
}

// A save through a link writes beside the file the link names: a kill there leaves its temporary
// file in that folder, and opening the document through the link clears it.
void TestSafeSave::leftoversBesideALinksTarget()
{
    QFETCH(QStringList, links);
    QFETCH(QString, target);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString real = dir.filePath(target);
    QVERIFY(QDir().mkpath(QFileInfo(real).absolutePath()));
    writeFile(real, "<KorvenalKopfnoten/>");
    for (qsizetype i = 0; i < links.size(); ++i) {
        const QString link = dir.filePath(links[i]);
        const QString next = i + 1 < links.size() ? dir.filePath(links[i + 1]) : real;
        QVERIFY(QDir().mkpath(QFileInfo(link).absolutePath()));
        // Relative, as a teacher's link usually is.
        const QString relative = QFileInfo(link).absoluteDir().relativeFilePath(next);
        // The link's text is resolved from the link's own folder. For Verweise/Anna.kvk it reads
        // "../Klasse 7b/Anna Lena.kvk", and for Anna.kvk it reads "Verweise/Anna.kvk".
        QCOMPARE(::symlink(QFile::encodeName(relative).constData(), QFile::encodeName(link).constData()), 0);
    }
    const QString document = dir.filePath(links.constFirst());
    const QString targetFolder = QFileInfo(real).absolutePath();
    const QString targetName = QFileInfo(real).fileName();

    QVERIFY(killSaveBeforeRename(document, "<KorvenalKopfnoten>neu</KorvenalKopfnoten>"));
    // The target's folder can also hold links; in the same-folder row, Anna.kvk is there. Those
    // names are taken out, and removeOne ignores names that are absent.
    QStringList left = filesIn(targetFolder);
    for (const QString& link : links)
        left.removeOne(QFileInfo(dir.filePath(link)).fileName());
    left.removeOne(targetName);
    // Exactly one file is left: the temporary file of the killed save, beside the target and not
    // beside the link.
    QCOMPARE(left.size(), 1);
    const QString leftover = left.constFirst();
    QVERIFY2(leftover.startsWith(targetName + SafeSave::temporaryMarker()), qPrintable(leftover));
    // Files beside it that only look like ours are the teacher's.
    const QStringList lookalikes{leftover.chopped(1), targetName + QStringLiteral(".backup"),
                                 QStringLiteral("Bert.kvk") + SafeSave::temporaryMarker() + leftover.right(6)};
    // Three lookalikes: the leftover with only five letters after the marker, the teacher's
    // backup, and another document's name with the same six letters.
    for (const QString& lookalike : lookalikes)
        writeFile(QDir(targetFolder).filePath(lookalike), "Eigenes");

    // The clean-up is given the first link. It must follow the whole chain to reach the target's
    // folder.
    QCOMPARE(SafeSave::removeLeftovers(document), 1);
    QVERIFY(!QFile::exists(QDir(targetFolder).filePath(leftover)));
    for (const QString& lookalike : lookalikes)
        QVERIFY2(QFile::exists(QDir(targetFolder).filePath(lookalike)), qPrintable(lookalike));
    // The killed save never renamed, so the document still reads its old content, and every link
    // is still a link.
    QCOMPARE(fileBytes(document), QByteArray("<KorvenalKopfnoten/>"));
    for (const QString& link : links)
        QVERIFY(QFileInfo(dir.filePath(link)).isSymLink());
}

void TestSafeSave::aCleanUpMeanwhileLeavesTheSaveAlone_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("namedFromTheStart");
    QTest::newRow("as the file is made") << int(SafeSave::Step::Made) << false;
    QTest::newRow("as the file is made, named at once") << int(SafeSave::Step::Made) << true;
    QTest::newRow("before the rename") << int(SafeSave::Step::Written) << false;
    QTest::newRow("before the rename, named at once") << int(SafeSave::Step::Written) << true;
}

// Another program opens the document at the worst moment of a save here: its clean-up must not
// take the file this save writes, and the save ends as if nobody had been there.
void TestSafeSave::aCleanUpMeanwhileLeavesTheSaveAlone()
{
    QFETCH(int, step);
    QFETCH(bool, namedFromTheStart);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString document = dir.filePath(QStringLiteral("Müller, Anna.kvk"));
    writeFile(document, "<KorvenalKopfnoten/>");
    int removed = -2;
    // The hook runs at every step. Checking removed == -2 starts the other program only once, the
    // first time the chosen step is reached; -2 differs from -1 and from every count.
    SafeSave::setTestHooks({[&](SafeSave::Step reached, const QString&) {
                                if (int(reached) == step && removed == -2)
                                    removed = removeLeftoversInAnotherProgram(document);
                            },
                            namedFromTheStart});
    QString why;
    // The hook blocks inside this save until the child's clean-up has exited, so that clean-up
    // happens in the middle of the save.
    const bool saved = SafeSave::write(document, "<KorvenalKopfnoten>neu</KorvenalKopfnoten>", &why);
    SafeSave::setTestHooks({});

    QVERIFY2(saved, qPrintable(why));
    QCOMPARE(fileBytes(document), QByteArray("<KorvenalKopfnoten>neu</KorvenalKopfnoten>"));
    // Only the document is left: the save's temporary file was neither lost nor left behind.
    QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("Müller, Anna.kvk")});
    // Where the file system cannot make a file without a name, a clean-up may take the empty file
    // before the save has locked it; the save then makes another.
    const bool unlockedEmptyFile = step == int(SafeSave::Step::Made) && namedFromTheStart;
    // Made with named-at-once is the one row where the clean-up removes a file, giving 1; every
    // other row expects 0.
    QCOMPARE(removed, unlockedEmptyFile ? 1 : 0);
}

// A name that fits the file system but leaves no room for the temporary name's ending.
void TestSafeSave::aNameNearTheLimitIsSavedAgain()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // 250 bytes; the umlaut lies across the place where a shorter temporary name would cut it.
    const QString name = QString(240, QLatin1Char('a')) + QStringLiteral("übbbb.kvk");
    QCOMPARE(QFile::encodeName(name).size(), 250);
    const QString document = dir.filePath(name);
    QString why;
    // The first save creates the file and the second replaces it. Both must find a temporary name
    // short enough for the file system.
    QVERIFY2(SafeSave::write(document, "erste", &why), qPrintable(why));
    QVERIFY2(SafeSave::write(document, "zweite", &why), qPrintable(why));
    QCOMPARE(fileBytes(document), QByteArray("zweite"));
    // Neither save left its temporary file behind.
    QCOMPARE(filesIn(dir.path()), QStringList{name});

    // A killed save leaves its file beside the document; the clean-up finds it, and nothing like it.
    QVERIFY(killSaveBeforeRename(document, "dritte"));
    QStringList left = filesIn(dir.path());
    left.removeOne(name);
    QCOMPARE(left.size(), 1);
    const QString leftover = left.constFirst();
    // One lookalike is a letter short. The other has the right length but ends in '-', which is
    // not a letter or digit.
    const QStringList lookalikes{leftover.chopped(1), leftover.chopped(1) + QLatin1Char('-')};
    for (const QString& lookalike : lookalikes)
        writeFile(dir.filePath(lookalike), "Eigenes");
    // The clean-up must recognise the shortened temporary name, and only that file.
    QCOMPARE(SafeSave::removeLeftovers(document), 1);
    QVERIFY(!QFile::exists(dir.filePath(leftover)));
    for (const QString& lookalike : lookalikes)
        QVERIFY2(QFile::exists(dir.filePath(lookalike)), qPrintable(lookalike));
    QCOMPARE(fileBytes(document), QByteArray("zweite"));
}

void TestSafeSave::replaceKeepsModeAndLink_data()
{
    QTest::addColumn<int>("oldMode"); // -1: no old file
    QTest::addColumn<bool>("throughLink");
    QTest::newRow("new file") << -1 << false;
    QTest::newRow("others may read") << 0644 << false;
    QTest::newRow("private") << 0600 << false;
    QTest::newRow("write-protected, saved by root") << 0444 << false;
    QTest::newRow("through a link") << 0640 << true;
}

void TestSafeSave::replaceKeepsModeAndLink()
{
    QFETCH(int, oldMode);
    QFETCH(bool, throughLink);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Anna.kvk"));
    const QString real = throughLink ? dir.filePath(QStringLiteral("Klasse 7b/Anna.kvk")) : path;
    QVERIFY(QDir().mkpath(QFileInfo(real).absolutePath()));
    if (oldMode >= 0) {
        // 5000 bytes, far more than "neu", so a tail of old content left after the replace would
        // show in fileBytes.
        writeFile(real, QByteArray(5000, 'x'));
        QCOMPARE(::chmod(QFile::encodeName(real).constData(), mode_t(oldMode)), 0);
    }
    if (throughLink)
        QVERIFY(QFile::link(real, path));
    // Taken after the link is made, so the listing includes it.
    const QStringList before = filesIn(dir.path());

    QString why;
    QVERIFY2(SafeSave::write(path, "neu", &why), qPrintable(why));
    QCOMPARE(fileBytes(path), QByteArray("neu"));
    // Through a link, the link stays a link and the file it names gets the content.
    QCOMPARE(QFileInfo(path).isSymLink(), throughLink);
    struct stat st = {};
    QCOMPARE(::stat(QFile::encodeName(real).constData(), &st), 0);
    if (oldMode >= 0) {
        QCOMPARE(int(st.st_mode & 0777), oldMode);
    } else {
        // The umask can only be read by setting it, so it is set to zero and put straight back. A
        // new file is expected at 0666 without the mask, for example 0644 under umask 022.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        QCOMPARE(int(st.st_mode & 0777), int(0666 & ~mask));
    }
    // Nothing beside it: the temporary file became the file.
    QCOMPARE(filesIn(dir.path()), oldMode >= 0 ? before : QStringList{QStringLiteral("Anna.kvk")});
}

void TestSafeSave::failureSaysWhyInGerman_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("cause");
    QTest::newRow("disk full") << "full"
                               << "der Datenträger ist voll";
    QTest::newRow("disk write-protected") << "read-only disk"
                                          << "der Datenträger ist schreibgeschützt";
    QTest::newRow("file write-protected") << "read-only file"
                                          << "die Datei ist schreibgeschützt";
    QTest::newRow("folder gone") << "folder gone"
                                 << "der Ordner ist nicht mehr vorhanden";
    QTest::newRow("a folder of that name") << "folder"
                                           << "unter diesem Namen gibt es einen Ordner";
    QTest::newRow("a FIFO of that name") << "fifo"
                                         << "unter diesem Namen gibt es keine gewöhnliche Datei";
    QTest::newRow("a folder link to itself") << "loop"
                                             << "zu viele symbolische Verknüpfungen (Verknüpfung auf sich selbst?)";
}

void TestSafeSave::failureSaysWhyInGerman()
{
    QFETCH(QString, fault);
    QFETCH(QString, cause);
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    std::unique_ptr<SmallDisk> disk;
    QString folder = scratch.path();
    if (fault == "full" || fault == "read-only disk") {
        // A 64k disk that the test mounts; when it cannot be mounted, the row is skipped with the
        // reason SmallDisk gives.
        disk = std::make_unique<SmallDisk>(QStringLiteral("64k"));
        if (!disk->isMounted())
            QSKIP(qPrintable(disk->refusal()));
        // The folder is the disk's own folder, found from a file path on it.
        folder = QFileInfo(disk->filePath(QStringLiteral("Anna.kvk"))).absolutePath();
    }
    QString path = QDir(folder).filePath(QStringLiteral("Anna.kvk"));
    const QByteArray old = "<KorvenalKopfnoten><Vorname>Anna</Vorname></KorvenalKopfnoten>";
    writeFile(path, old);
    QByteArray bytes = "<KorvenalKopfnoten><Vorname>Anna Lena</Vorname></KorvenalKopfnoten>";

    QString why;
    if (fault == "full") {
        // 200 KiB cannot fit on a 64k disk, so the write runs out of space.
        bytes = QByteArray(200 * 1024, 'x');
    } else if (fault == "read-only disk") {
        QVERIFY(disk->remountReadOnly());
    } else if (fault == "folder gone") {
        // The folder is made and removed again, so path names a file in a folder that no longer
        // exists.
        const QString gone = QDir(folder).filePath(QStringLiteral("Klasse 7b"));
        QVERIFY(QDir().mkdir(gone));
        path = QDir(gone).filePath(QStringLiteral("Anna.kvk"));
        QVERIFY(QDir().rmdir(gone));
    } else if (fault == "folder") {
        path = QDir(folder).filePath(QStringLiteral("Klasse 7b"));
        QVERIFY(QDir().mkdir(path));
    } else if (fault == "fifo") {
        // The FIFO takes another name, so Anna.kvk keeps its old bytes for the final check.
        path = QDir(folder).filePath(QStringLiteral("Bert.kvk"));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (fault == "loop") {
        const QString loop = QDir(folder).filePath(QStringLiteral("Kreis"));
        // A link to itself, used as a folder, makes every path through it fail with too many
        // levels of links.
        QVERIFY(QFile::link(loop, loop));
        path = QDir(loop).filePath(QStringLiteral("Anna.kvk"));
    }
    // Taken after the fault is set up, so only files made by the failed save would change the
    // listing.
    const QStringList before = filesIn(folder);
    if (fault == "read-only file") {
        // The folder lets anyone write, the file only its owner (root); the save runs as another user.
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0444), 0);
        why = writeAsNobody(path, bytes);
        if (why.isEmpty())
            QSKIP("the test cannot take another user's rights here");
    } else {
        // Every other row saves as the current user and must fail.
        QVERIFY(!SafeSave::write(path, bytes, &why));
    }
    QCOMPARE(why, cause);
    // The old file stays as it was, and no temporary file is left to take the space.
    QCOMPARE(fileBytes(QDir(folder).filePath(QStringLiteral("Anna.kvk"))), old);
    // An unchanged listing means no temporary file is left over.
    QCOMPARE(filesIn(folder), before);
}

// No widgets are needed, so the tests run without a GUI application.
QTEST_GUILESS_MAIN(TestSafeSave)
#include "tst_safesave.moc"

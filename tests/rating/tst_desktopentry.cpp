// The desktop entry and the ".kvk" file type, installed into a temporary data folder.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Each test runs the install script in a child process whose home and XDG folders lie inside one
// temporary folder, then reads back the desktop entry and mime files it wrote there.
class TestDesktopEntry : public QObject
{
    Q_OBJECT
private:
    // Shared by every test function of the object, so files from one test or data row are still
    // there for the next.
    QTemporaryDir m_home;

    // Starts from the system environment and points HOME, XDG_DATA_HOME and XDG_CONFIG_HOME into
    // m_home, so the script and gio read and write there and not in the user's own folders.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", m_home.path());
        env.insert("XDG_DATA_HOME", m_home.filePath("data"));
        env.insert("XDG_CONFIG_HOME", m_home.filePath("config"));
        return env;
    }
    // On a timeout the text is "(timed out)" and exitCode is left as the caller set it; otherwise
    // the output is stdout followed by stderr, shown when a check fails.
    QString run(const QString& program, const QStringList& arguments, int* exitCode = nullptr)
    {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(program, arguments);
        if (!process.waitForFinished(60000))
            return QStringLiteral("(timed out)");
        if (exitCode)
            *exitCode = process.exitCode();
        return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    }

private slots:
    void installs()
    {
        int code = -1;
        const QString output = run(KV_INSTALL_SCRIPT, {KV_PROGRAM}, &code);
        QVERIFY2(code == 0, qPrintable(output));

        QFile desktop(m_home.filePath("data/applications/kvsatzpult.desktop"));
        QVERIFY(desktop.open(QIODevice::ReadOnly));
        const QString entry = QString::fromUtf8(desktop.readAll());
        // The program path is quoted and %F passes the opened files on as separate arguments.
        QVERIFY(entry.contains(QStringLiteral("Exec=\"%1\" %F").arg(KV_PROGRAM)));
        QVERIFY(entry.contains("MimeType=application/x-kvsatzpult-schueler;"));

        // The mime database knows the type by name and by root element.
        QFile globs(m_home.filePath("data/mime/globs2"));
        QVERIFY(globs.open(QIODevice::ReadOnly));
        QVERIFY(globs.readAll().contains("application/x-kvsatzpult-schueler:*.kvk"));
        QFile roots(m_home.filePath("data/mime/XMLnamespaces"));
        QVERIFY(roots.open(QIODevice::ReadOnly));
        QVERIFY(roots.readAll().contains("KorvenalKopfnoten application/x-kvsatzpult-schueler"));
    }

    // A program in a folder whose name holds characters the entry must quote or escape; the desktop
    // (GLib) starts it from the entry with a document.
    void awkwardProgramPath_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("exec"); // the Exec line, <home> for the test's home folder
        QTest::newRow("blank") << "Mein Ordner" << "\"<home>/Mein Ordner/kvsatzpult\" %F";
        // GLib looks for the program before it reads "%%" as "%": env is found.
        QTest::newRow("percent") << "100% KV" << "env \"<home>/100%% KV/kvsatzpult\" %F";
        QTest::newRow("percent field code") << "a%Fb" << "env \"<home>/a%%Fb/kvsatzpult\" %F";
        // The desktop file format unescapes backslashes once before the Exec quoting rules apply,
        // so each quote, backslash, dollar or backtick in the folder gets its escaping backslash
        // doubled: one backslash in "K\V" becomes four in the file.
        QTest::newRow("double quote") << "\"KV\"" << "\"<home>/\\\\\"KV\\\\\"/kvsatzpult\" %F";
        QTest::newRow("backslash") << "K\\V" << "\"<home>/K\\\\\\\\V/kvsatzpult\" %F";
        QTest::newRow("dollar and backtick") << "$HOME `id`" << "\"<home>/\\\\$HOME \\\\`id\\\\`/kvsatzpult\" %F";
        QTest::newRow("single quote") << "Lehrer's" << "\"<home>/Lehrer's/kvsatzpult\" %F";
    }
    void awkwardProgramPath()
    {
        QFETCH(QString, folder);
        QFETCH(QString, exec);
        const QString dir = m_home.filePath(folder);
        QVERIFY(QDir().mkpath(dir));
        // Stands in for the program: notes how it was started.
        const QString program = dir + "/kvsatzpult";
        QFile script(program);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"$HOME/started\"\n");
        script.close();
        QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));

        int code = -1;
        const QString output = run(KV_INSTALL_SCRIPT, {program}, &code);
        QVERIFY2(code == 0, qPrintable(output));
        const QString entryPath = m_home.filePath("data/applications/kvsatzpult.desktop");
        QFile desktop(entryPath);
        QVERIFY(desktop.open(QIODevice::ReadOnly));
        // replace changes exec in place before "Exec=" is put in front.
        exec = QStringLiteral("Exec=") + exec.replace(QStringLiteral("<home>"), m_home.path());
        // The entry is split into lines and must hold this exact line, so extra text before or
        // after the Exec value fails the row.
        QVERIFY2(QString::fromUtf8(desktop.readAll()).split('\n').contains(exec), qPrintable(exec));

        const QString gio = QStandardPaths::findExecutable("gio");
        if (gio.isEmpty())
            QSKIP("gio is not installed");
        const QString document = m_home.filePath("Müller, Anna.kvk");
        // Removed first so a file left by an earlier row can't satisfy the comparison below.
        QFile::remove(m_home.filePath("started"));
        const QString launched = run(gio, {"launch", entryPath, document}, &code);
        QVERIFY2(code == 0, qPrintable(launched));
        const auto started = [this] {
            QFile file(m_home.filePath("started"));
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        };
        // Polled, because gio may return before the started program has written its file; the
        // document name with comma, blank and umlaut must arrive as one unchanged argument.
        QTRY_COMPARE(started(), program + '\n' + document + '\n');
    }

    void fileManagerSeesTheType()
    {
        const QString gio = QStandardPaths::findExecutable("gio");
        if (gio.isEmpty())
            QSKIP("gio is not installed");
        const QString document = m_home.filePath("Müller, Anna.kvk");
        QFile file(document);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The name matches *.kvk and the root element is KorvenalKopfnoten, so either mime rule
        // written by the install can identify the type.
        file.write("<?xml version=\"1.0\"?><KorvenalKopfnoten><Version>1</Version></KorvenalKopfnoten>");
        file.close();
        const QString info = run(gio, {"info", "-a", "standard::content-type", document});
        QVERIFY2(info.contains("application/x-kvsatzpult-schueler"), qPrintable(info));
    }

    void refusesAMissingProgram()
    {
        // Starts at 0, so a timed-out run, which leaves the code untouched, also fails the check
        // below.
        int code = 0;
        const QString output = run(KV_INSTALL_SCRIPT, {m_home.filePath("nowhere/kvsatzpult")}, &code);
        QVERIFY(code != 0);
        QVERIFY(output.contains("Programm nicht gefunden"));
    }
};

// No GUI application is needed: the tests only start processes and read files.
QTEST_GUILESS_MAIN(TestDesktopEntry)
#include "tst_desktopentry.moc"

/*
 * Tests App's handling of the sentence library as the windows reach it. It covers opening a
 * library by name with a fallback to the chooser, the messages for unusable, locked, FIFO and
 * write-protected libraries, and where the chooser opens. It also covers the category fields App
 * fills and the error and conflict results of writes. FakePlatformServices answers dialogs from
 * queues, with an empty chooser queue acting as a cancel as the "missing, cancelled" row expects,
 * and records what is shown. Files named by bare name go into the application folder through
 * inAppFolder, which records them for removal when the run ends.
 */
#include "App.h"
#include "BlockingFifo.h"
#include "FakePlatformServices.h"
#include "ForeignLock.h"
#include "PreferencesClass.h"
#include "SentenceDatabase.h"
#include "SentenceStore.h"
#include "StoreFixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// The store as the windows reach it through App: opening the library by name, the category
// fields, and the messages the updates show.
class TestAppStore : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_good;   // a fixture library outside the application folder
    QString m_bad;    // a text file named like a library
    // Files placed in the application folder, removed in cleanupTestCase.
    QStringList m_created;
    // Folders made in the application folder, removed with their contents in cleanupTestCase.
    QStringList m_createdFolders;

    // A file of that name in the application folder, where a bare name points.
    QString inAppFolder(const QString& name, const QString& copyOf)
    {
        const QString path = QDir(App::applicationFolder()).filePath(name);
        QFile::remove(path);
        if (!copyOf.isEmpty())
            QFile::copy(copyOf, path);
        m_created << path;
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_good = m_dir.filePath("chosen.vqd");
        QVERIFY(buildStoreFixture(m_good));
        m_bad = m_dir.filePath("kaputt.vqd");
        QFile f(m_bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file has a library's name but plain text inside.
        f.write("kein SQLite\n");
    }
    void cleanupTestCase()
    {
        for (const QString& path : m_created)
            QFile::remove(path);
        for (const QString& path : m_createdFolders)
            QDir(path).removeRecursively();
    }

    void openByName_data()
    {
        QTest::addColumn<QString>("named");    // "good", "bad" or "" (missing)
        QTest::addColumn<QString>("chooser");  // "good", "bad", "app" (a copy in the program folder) or "" (cancelled)
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<int>("warningAnswer");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<QStringList>("shown");
        // The settings name stays unchanged whenever no library is picked through the chooser.
        const QString kept = QStringLiteral("named.vqd");
        QTest::newRow("exists, connects") << "good" << "" << false << 0 << true << kept << QStringList{};
        // A file that is there but cannot be opened is said, then chosen anew.
        QTest::newRow("exists, fails") << "bad"
                                       << "" << false << 0 << false << kept << QStringList{"ok", "open"};
        // Chosen elsewhere, the library keeps its path: by name alone the next start would look for it
        // in the program's folder. Chosen there, the bare name is enough.
        QTest::newRow("exists, fails, chosen")
            << "bad"
            << "good" << false << 0 << true << m_good << QStringList{"ok", "open"};
        // With the named library missing, the chooser opens at once; a library chosen outside the
        // program folder is stored with its full path.
        QTest::newRow("missing, chosen, connects") << "" << "good" << false << 0 << true << m_good
                                                   << QStringList{"open"};
        // A library chosen inside the program folder is stored by its bare name.
        QTest::newRow("missing, chosen in program folder") << "" << "app" << false << 0 << true << "im-programm.vqd"
                                                           << QStringList{"open"};
        // A chosen file that cannot be opened is reported after the chooser, and the settings name
        // is kept.
        QTest::newRow("missing, chosen, fails") << ""
                                                << "bad" << false << 0 << false << kept << QStringList{"open", "ok"};
        QTest::newRow("missing, cancelled") << "" << "" << false << 0 << false << kept << QStringList{"open"};
        // Answer 0 ("Weiter") continues and answer 1 ("Beenden") asks to quit; in both rows the
        // library is connected.
        QTest::newRow("read-only, Weiter") << "good" << "" << true << 0 << true << kept << QStringList{"message"};
        QTest::newRow("read-only, Beenden") << "good" << "" << true << 1 << true << kept << QStringList{"message"};
    }
    void openByName()
    {
        QFETCH(QString, named);
        QFETCH(QString, chooser);
        QFETCH(bool, readOnly);
        QFETCH(int, warningAnswer);
        QFETCH(bool, result);
        QFETCH(QString, storedName);
        QFETCH(QStringList, shown);

        FakePlatformServices fake;
        App app;
        int exits = 0;
        app.setExitFunction([&exits](int) { ++exits; });
        app.pPrefs = std::make_unique<PreferencesClass>();
        app.pPrefs->SetSentencesDBName("named.vqd");
        // "good" or "bad" copies that file in under the settings name; an empty entry leaves no
        // file, so the library is missing.
        const QString path = inAppFolder("named.vqd", named == "good" ? m_good : named == "bad" ? m_bad : QString());
        if (readOnly)
            fake.readOnlyPaths.insert(path);
        // The warning answer is queued in every row but is only used where the read-only warning
        // appears.
        fake.messageAnswers.enqueue(warningAnswer);
        if (chooser == "app")
            fake.openFileAnswers.enqueue(inAppFolder("im-programm.vqd", m_good));
        else if (!chooser.isEmpty())
            fake.openFileAnswers.enqueue(chooser == "good" ? m_good : m_bad);

        // The return value, the connection and the stored name must agree with the row.
        QCOMPARE(app.OpenSentenceDBwithName("named.vqd"), result);
        QVERIFY(app.pSentenceDB);
        QCOMPARE(app.pSentenceDB->isConnected(), result);
        QCOMPARE(app.pPrefs->pSentencesDBName, storedName);
        QStringList kinds;
        for (const auto& s : fake.shown)
            kinds << s.kind;
        QCOMPARE(kinds, shown);
        if (readOnly) {
            // The read-only warning comes with exactly one beep.
            QCOMPARE(fake.beeps, 1);
            const auto& warning = fake.shown.first();
            QCOMPARE(warning.header, QStringLiteral("Formulierungshilfen-Datenbank schreibgeschützt!"));
            QCOMPARE(warning.text,
                     QStringLiteral("Formulierungshilfen-Datenbank ist schreibgeschützt! Änderungen in den "
                                    "Formulierungshilfen und Kopfnotenkriterien (Gewichtungen) können nicht gesichert "
                                    "werden! \nSoll das Programm jetzt beendet werden, damit Sie der "
                                    "Formulierungshilfen-Datenbank die notwendigen Schreib-/Leserechte geben können?"));
            // Only two buttons are offered; the third caption is empty.
            QCOMPARE(warning.captions, (QStringList{"Beenden", "Weiter", ""}));
        }
        if (named.isEmpty())
            QCOMPARE(fake.shown.first().header, QStringLiteral("Datenbank auswählen..."));
        for (const auto& s : fake.shown) {
            if (s.kind == "ok") {
                QCOMPARE(s.header, QStringLiteral("Datenbank kann nicht geöffnet werden!"));
                QVERIFY2(s.text.contains(QStringLiteral("beschädigt oder keine Datenbank")), qPrintable(s.text));
            }
        }
        // Class "1" keeps only rows whose class range includes 1. That leaves out every Deutsch
        // row, the empty super-category (class 7 only) and "100%" (class 2 only). The
        // super-category field lists each name once.
        if (result) {
            app.GetCategories("1");
            app.GetSuperCategories("1");
            QCOMPARE(app.pKVCategoriesSuperCat, QStringLiteral("Arbeitsverhalten\nArbeitsverhalten\nMathe's"));
            QCOMPARE(app.pKVSuperCategories, QStringLiteral("Arbeitsverhalten\nMathe's"));
        }
        // "Beenden" asks to quit once the event loop runs; the method itself goes on.
        QCoreApplication::processEvents();
        // Only the "Beenden" answer leads to an exit.
        QCOMPARE(exits > 0, readOnly && warningAnswer == 1);
    }

    // A named library that is there but cannot be used says why, then offers the chooser, which
    // stores the chosen name. An empty name or a folder counts as missing: straight to the chooser.
    void unusableNamedLibraryOffersChooser_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("content"); // how the named entry is made
        QTest::addColumn<QString>("cause");   // part of the message; empty: no message
        QTest::newRow("text file") << "named.vqd"
                                   << "text"
                                   << "beschädigt oder keine Datenbank";
        QTest::newRow("zero bytes") << "named.vqd"
                                    << "empty"
                                    << "beschädigt oder keine Datenbank";
        QTest::newRow("locked") << "named.vqd"
                                << "locked"
                                << "anderes Programm";
        QTest::newRow("foreign columns") << "named.vqd"
                                         << "foreign"
                                         << "In der Tabelle „Saetze“ fehlen die Spalten Endklasse, id, Note, Nr";
        QTest::newRow("no tables") << "named.vqd"
                                   << "bare"
                                   << "Die Tabelle „Saetze“ fehlt";
        // A folder with the library's name is treated as missing, so no message appears.
        QTest::newRow("folder") << "ordner.vqd"
                                << "folder"
                                << "";
        QTest::newRow("empty name") << ""
                                    << ""
                                    << "";
        QTest::newRow("blank name") << "  "
                                    << ""
                                    << "";
    }
    void unusableNamedLibraryOffersChooser()
    {
        QFETCH(QString, name);
        QFETCH(QString, content);
        QFETCH(QString, cause);
        FakePlatformServices fake;
        App app;
        app.pPrefs = std::make_unique<PreferencesClass>();
        app.pPrefs->SetSentencesDBName(name);
        // The full path is what the message must name, in native separators.
        const QString path = QDir(App::applicationFolder()).filePath(name);
        // The lock is held until this test ends and is released when the pointer goes out of
        // scope.
        std::unique_ptr<ForeignLock> lock;
        if (content == "folder") {
            QVERIFY(QDir().mkpath(path));
            m_createdFolders << path;
        } else if (content == "text") {
            inAppFolder(name, m_bad);
        } else if (content == "empty") {
            inAppFolder(name, QString());
            // Opening for writing creates a file of zero bytes.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else if (content == "locked") {
            inAppFolder(name, m_good);
            lock = std::make_unique<ForeignLock>(path);
            QVERIFY(lock->isLocked());
        } else if (content == "foreign") {
            inAppFolder(name, QStringLiteral(KV_FIXTURES_DIR "/foreign_columns.vqd"));
        } else if (content == "bare") {
            inAppFolder(name, QString());
            SentenceDatabase bare;
            bare.setDatabaseFile(path);
            // Makes a valid SQLite file that has none of the library's tables.
            QVERIFY(bare.CreateDatabaseFile());
        }
        // Every row ends at the chooser, which answers with the fixture library.
        fake.openFileAnswers.enqueue(m_good);

        QVERIFY(app.OpenSentenceDBwithName(name));
        QVERIFY(app.pSentenceDB->isConnected());
        QCOMPARE(app.pSentenceDB->databaseFile(), m_good);
        // The fixture lies outside the program folder, so the settings keep its full path.
        QCOMPARE(app.pPrefs->pSentencesDBName, m_good);
        QStringList kinds;
        for (const auto& shown : fake.shown)
            kinds << shown.kind;
        // An empty cause means straight to the chooser; otherwise the message comes first and
        // names both the cause and the path.
        if (cause.isEmpty()) {
            QCOMPARE(kinds, QStringList{"open"});
        } else {
            QCOMPARE(kinds, (QStringList{"ok", "open"}));
            QCOMPARE(fake.shown[0].header, QStringLiteral("Datenbank kann nicht geöffnet werden!"));
            QVERIFY2(fake.shown[0].text.contains(cause), qPrintable(fake.shown[0].text));
            QVERIFY(fake.shown[0].text.contains(QDir::toNativeSeparators(path)));
        }
    }

    // A FIFO in the library's place, named (at start, from the settings) or chosen: said to be no
    // library at once, never waited on.
    void fifoLibraryIsNeverWaitedOn_data()
    {
        QTest::addColumn<bool>("chosen");
        QTest::newRow("named") << false;
        QTest::newRow("chosen") << true;
    }
    void fifoLibraryIsNeverWaitedOn()
    {
        QFETCH(bool, chosen);
        QTemporaryDir dir;
        const QString fifoPath = dir.filePath("Formulierungshilfen.vqd");
        // A named pipe under the library's name; it records whether anything opened it and waited.
        BlockingFifo fifo(fifoPath);
        QVERIFY(fifo.isMade());
        FakePlatformServices fake;
        App app;
        app.pPrefs = std::make_unique<PreferencesClass>();
        // The named row chooses the good library after the FIFO is refused. The chosen row names a
        // missing file, so the chooser opens first and returns the FIFO.
        fake.openFileAnswers.enqueue(chosen ? fifoPath : m_good);
        // Only the named row ends connected, through the chooser; in the chosen row the FIFO is
        // refused and nothing follows.
        QCOMPARE(app.OpenSentenceDBwithName(chosen ? dir.filePath("fehlt.vqd") : fifoPath), !chosen);
        QVERIFY2(!fifo.wasWaitedOn(), "the FIFO was opened and waited on");
        QStringList kinds;
        for (const auto& shown : fake.shown)
            kinds << shown.kind;
        // The message comes before the chooser when the FIFO is named, and after it when the FIFO
        // is chosen.
        QCOMPARE(kinds, (chosen ? QStringList{"open", "ok"} : QStringList{"ok", "open"}));
        const auto& said = fake.shown[chosen ? 1 : 0];
        QCOMPARE(said.header, QStringLiteral("Datenbank kann nicht geöffnet werden!"));
        QVERIFY2(said.text.contains(QDir::toNativeSeparators(fifoPath)), qPrintable(said.text));
        QVERIFY2(said.text.contains(QStringLiteral("lässt sich nicht öffnen")), qPrintable(said.text));
    }

    // The library chooser opens beside the library tried last, else beside the one the settings
    // name, else in the program's folder: never wherever another chooser was last.
    void databaseChooserOpensBesideTheLibrary()
    {
        FakePlatformServices fake;
        App app;
        app.pPrefs = std::make_unique<PreferencesClass>();
        QTemporaryDir elsewhere;
        const QString library = elsewhere.filePath("bib.vqd");
        QVERIFY(QFile::copy(m_good, library));
        // After a library outside the program folder has been opened, the chooser opens in that
        // library's folder, and the program folder is offered in the sidebar.
        QVERIFY(app.OpenSentenceDBwithName(library));
        app.ChooseDB();
        QCOMPARE(fake.openFolders, QStringList{elsewhere.path()});
        QVERIFY(fake.openSideBars.constFirst().contains(App::applicationFolder()));

        App fresh;
        fresh.pPrefs = std::make_unique<PreferencesClass>();
        // The settings name a missing file in a folder that exists, so the chooser opens in that
        // folder.
        fresh.pPrefs->SetSentencesDBName(elsewhere.filePath("fehlt.vqd"));
        fresh.ChooseDB();
        QCOMPARE(fake.openFolders.last(), elsewhere.path());
        // The folder itself does not exist either, so the chooser falls back to the program
        // folder.
        fresh.pPrefs->SetSentencesDBName("/gibt/es/nicht/bib.vqd");
        fresh.ChooseDB();
        QCOMPARE(fake.openFolders.last(), App::applicationFolder());
    }

    // A library another program holds: the message says so, and what follows is a chooser, not a
    // later try; at start, cancelling it ends the program, and the message says that too.
    void lockedLibraryMessageMatchesTheChooser_data()
    {
        QTest::addColumn<bool>("startingUp");
        QTest::newRow("at start") << true;
        QTest::newRow("while running") << false;
    }
    void lockedLibraryMessageMatchesTheChooser()
    {
        QFETCH(bool, startingUp);
        FakePlatformServices fake;
        App app;
        app.pPrefs = std::make_unique<PreferencesClass>();
        // At start-up, cancelling the chooser ends the program, so the message must say so.
        app.pAppIsStartingUp = startingUp;
        const QString path = inAppFolder("named.vqd", m_good);
        ForeignLock lock(path);
        QVERIFY(lock.isLocked());

        // No chooser answer is queued, so the chooser is cancelled and opening fails.
        QVERIFY(!app.OpenSentenceDBwithName("named.vqd"));
        QCOMPARE(fake.shown.size(), 2);
        QCOMPARE(fake.shown[1].kind, QStringLiteral("open"));
        const QString text = fake.shown[0].text;
        QVERIFY2(text.contains(QStringLiteral("Ein anderes Programm benutzt die Datenbank gerade.")), qPrintable(text));
        // The message does not suggest waiting and trying again later.
        QVERIFY2(!text.contains(QStringLiteral("einem Moment")), qPrintable(text));
        QCOMPARE(text.contains(QStringLiteral("oder abbrechen, um das Programm zu beenden.")), startingUp);
        QCOMPARE(text.contains(QStringLiteral("Bitte wählen Sie die Datenbank")), !startingUp);
    }

    // SQLite writes its journal beside the library: a write-protected folder is warned about too.
    void readOnlyFolderWarns()
    {
        FakePlatformServices fake;
        App app;
        app.setExitFunction([](int) {});
        app.pPrefs = std::make_unique<PreferencesClass>();
        inAppFolder("named.vqd", m_good);
        // Only the folder is write-protected; the library file itself is writable.
        fake.readOnlyPaths.insert(QFileInfo(App::applicationFolder()).absoluteFilePath());
        // Answer 0 ("Weiter") goes on without exiting.
        fake.messageAnswers.enqueue(0);
        QVERIFY(app.OpenSentenceDBwithName("named.vqd"));
        // Only the warning is shown: no chooser follows.
        QCOMPARE(fake.shown.size(), 1);
        QCOMPARE(fake.shown[0].header, QStringLiteral("Formulierungshilfen-Datenbank schreibgeschützt!"));
    }

    void fieldsEmptiedOnEmptyClass()
    {
        FakePlatformServices fake;
        App app;
        app.pPrefs = std::make_unique<PreferencesClass>();
        inAppFolder("fields.vqd", m_good);
        QVERIFY(app.OpenSentenceDBwithName("fields.vqd"));
        // Class "3" matches the Deutsch "Lesen" row (class 3 only), so the field is filled even
        // though the call returns 0.
        QCOMPARE(app.GetCategories("3"), 0);
        QVERIFY(!app.pKVCategories.isEmpty());
        // A class that is not a number and an empty class both empty the fields, and the calls
        // still return 0.
        QCOMPARE(app.GetCategories("abc"), 0);
        QCOMPARE(app.GetSuperCategories(""), 0);
        QCOMPARE(app.pKVCategories, QString());
        QCOMPARE(app.pKVCategoriesSuperCat, QString());
        QCOMPARE(app.pKVSuperCategories, QString());
        QCOMPARE(app.GetStdCategories(), 0);
        // Standard categories are listed once each and sorted, with "Österreich" placed between
        // "Ober" and "Zeugnis".
        QCOMPARE(app.pStdKVCategories, QStringLiteral("Anhang\nOber\nÖsterreich\nZeugnis"));
        // Number list with the Du form taken from the settings.
        app.pPrefs->pUseDuSentences = true;
        // The expected result is the first Du variant of record Nr 12 (classes 5–10), with a
        // leading space.
        QCOMPARE(app.getSentences2NumList("12-1", "5"), QStringLiteral(" dr1"));
        // The expected text gives the name ending in "s" a bare apostrophe and resolves
        // "#Heft/Mappe#" to "Mappe".
        QCOMPARE(app.KV_formSentence("_s #Heft/Mappe#", false, "Lukas"), QStringLiteral("Lukas' Mappe"));
        QVERIFY(fake.shown.isEmpty());
    }

    void updateFailureShowsFehler()
    {
        FakePlatformServices fake;
        App app;
        app.pPrefs = std::make_unique<PreferencesClass>();
        const QString path = inAppFolder("fehler.vqd", m_good);
        // Connecting directly skips OpenSentenceDBwithName and its read-only warning. A connection
        // made with true is one on which these writes fail, as the next two checks show.
        app.pSentenceDB = std::make_unique<SentenceDatabase>();
        app.pSentenceDB->setDatabaseFile(path);
        QVERIFY(app.pSentenceDB->Connect(true));
        // The failed writes report nothing written, and each one shows a "FEHLER" message with a
        // single OK button.
        QVERIFY(!app.PutGewicht2SGN("Arbeitsverhalten", "Sorgfalt", "1", 1.0, 2.0).written());
        QVERIFY(!app.PutSatz2SGN("Arbeitsverhalten", "Sorgfalt", "1", "Arbeitet sorgfältig", "neu").written());
        QCOMPARE(fake.shown.size(), 2);
        QCOMPARE(fake.shown[0].kind, QStringLiteral("message"));
        QCOMPARE(fake.shown[0].header, QStringLiteral("FEHLER"));
        QCOMPARE(fake.shown[0].text, QStringLiteral("Fehler beim Aktualisieren der Kopfnoten-Gewichtung:8"));
        QCOMPARE(fake.shown[0].captions, (QStringList{"OK", "", ""}));
        QCOMPARE(fake.shown[1].text, QStringLiteral("Fehler beim Aktualisieren der SGN-Formulierung:8"));
        // Writable again: no message, the row changes.
        QVERIFY(app.pSentenceDB->Connect(false));
        QVERIFY(
            app.PutSatz2SGN("Arbeitsverhalten", "Sorgfalt", "1", "Arbeitet sorgfältig", "Geht's sorgfältig").written());
        // A successful write adds no message.
        QCOMPARE(fake.shown.size(), 2);
        QCOMPARE(app.getKopfnotenSentence("1", 0, true, false), QStringLiteral("Geht's sorgfältig"));
    }

    // App's writes under their old names compare with what was read, inside the write: a value
    // changed meanwhile is kept, and the caller learns what the row holds now.
    void writesUnderOldNamesKeepChangesMadeMeanwhile()
    {
        FakePlatformServices fake;
        App app;
        app.pPrefs = std::make_unique<PreferencesClass>();
        inAppFolder("meanwhile.vqd", m_good);
        QVERIFY(app.OpenSentenceDBwithName("meanwhile.vqd"));

        // The caller claims to have read weight 7, but the row holds 1. The write is refused as
        // changed meanwhile, and the value stored now is reported back.
        const SentenceStore::GroupHeadWrite weight = app.PutGewicht2SGN("Arbeitsverhalten", "Sorgfalt", "1", 7, 2);
        QVERIFY(weight.changedMeanwhile && !weight.written());
        QCOMPARE(weight.storedNow, QStringLiteral("1"));
        const SentenceStore::GroupHeadWrite text =
            app.PutSatz2SGN("Arbeitsverhalten", "Sorgfalt", "1", "anders gelesen", "neu");
        QVERIFY(text.changedMeanwhile && !text.written());
        QCOMPARE(app.getKopfnotenSentence("1", 0, true, false), QStringLiteral("Arbeitet sorgfältig"));

        const QString block =
            app.GetSentences2Category("Arbeitsverhalten", "Mitarbeit", "Beteiligung", "1", 2, false, false);
        QVERIFY(!block.isEmpty());
        // Both ways of naming a block, by its separate fields and by one combined label, refuse a
        // write whose read text does not match the block.
        QCOMPARE(app.PutSentences2Category("Arbeitsverhalten", "Mitarbeit", "Beteiligung", "1", 2, false,
                                           QByteArray("anders gelesen"), "neu"),
                 SentenceStore::BlockWrite::ChangedMeanwhile);
        QCOMPARE(app.PutSentences2Category("Mitarbeit:Beteiligung 1", 2, false, QByteArray("anders gelesen"), "neu"),
                 SentenceStore::BlockWrite::ChangedMeanwhile);
        // The refused writes left the block unchanged.
        QCOMPARE(app.GetSentences2Category("Arbeitsverhalten", "Mitarbeit", "Beteiligung", "1", 2, false, false),
                 block);
        // Against what was read, the writes go through.
        QCOMPARE(app.PutSentences2Category("Mitarbeit:Beteiligung 1", 2, false, app.store().lastBlockStored(), "neu"),
                 SentenceStore::BlockWrite::Written);
        QCOMPARE(app.GetSentences2Category("Arbeitsverhalten", "Mitarbeit", "Beteiligung", "1", 2, false, false),
                 QStringLiteral("neu"));
        // With the read weight matching the stored 1, the write goes through.
        QVERIFY(app.PutGewicht2SGN("Arbeitsverhalten", "Sorgfalt", "1", 1, 2).written());
        QVERIFY(fake.shown.isEmpty());
    }

    void createDB()
    {
        FakePlatformServices fake;
        App app;
        // Makes sure no file "neu.vqd" is left from earlier.
        inAppFolder("neu.vqd", QString());
        // With no file there and createNew false, creation fails and App keeps no database.
        QVERIFY(!app.CreateDB("neu.vqd", false, true, true, true));
        QVERIFY(!app.pSentenceDB);
        // With createNew true, the file is made and App stays connected to it without showing
        // anything.
        QVERIFY(app.CreateDB("neu.vqd", true, true, true, true));
        QVERIFY(app.pSentenceDB && app.pSentenceDB->isConnected());
        QVERIFY(fake.shown.isEmpty());
        QVERIFY(app.InsertStdDBRec("Zeugnis", 1, 1, 0, "Z"));
        QCOMPARE(app.GetSentences2CategoryStd("Zeugnis"), QStringLiteral("Z"));
        // Again without createNew: CREATE of Saetze is refused and said, the rest goes on.
        QVERIFY(app.CreateDB("neu.vqd", false, true, false, true));
        // The refusal shows as one box, and the row written before is still there afterwards.
        QCOMPARE(fake.shown.size(), 1);
        QCOMPARE(fake.shown[0].kind, QStringLiteral("box"));
        QCOMPARE(app.GetSentences2CategoryStd("Zeugnis"), QStringLiteral("Z"));
    }
};

int main(int argc, char* argv[])
{
    // App objects are only created inside the test slots, after this application object exists.
    QApplication app(argc, argv);
    TestAppStore test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_appstore.moc"

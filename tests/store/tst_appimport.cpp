/*
 * Runs App's tab-delimited import through FakePlatformServices. The fake's queues answer the first
 * question and the file choosers, and its shown list records each dialog's kind, header, text and
 * captions. Each test copies the fixture library into the application folder as
 * Formulierungshilfen.vqd, opens it through App, queues answers and runs the import. It then pumps
 * events so any requested exit reaches the exit function, and checks the dialog order and texts,
 * the connection state, the exit call and the row counts left in the library file. init and
 * cleanup delete that file, so every test starts from a fresh copy.
 */
#include "App.h"
#include "FakePlatformServices.h"
#include "PreferencesClass.h"
#include "SentenceDatabase.h"
#include "SentenceStore.h"
#include "StoreFixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// The text import as the menu starts it: the first question, the three choosers, the messages,
// the library it leaves in the application folder and the quit at its end. The import always
// works on "Formulierungshilfen.vqd" in the application folder, so this test runs alone.
class TestAppImport : public QObject
{
    Q_OBJECT
private:
    // Holds the fixture library and the three import text files for the whole run.
    QTemporaryDir m_dir;
    QString m_fixture;
    QString m_blocks;
    QString m_standard;
    QString m_conduct;

    // Paths built here point into the application folder, where bare library names resolve.
    static QString appFile(const QString& name) { return QDir(App::applicationFolder()).filePath(name); }
    static QString library() { return appFile(QStringLiteral("Formulierungshilfen.vqd")); }

    // Writes the bytes unchanged, with no text encoding applied. An empty path comes back when the
    // file cannot be opened or fewer bytes were written, and initTestCase checks for that.
    QString writeFile(const QString& name, const QByteArray& macRoman)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(macRoman) != macRoman.size())
            return {};
        return path;
    }

    // Rows of the three tables, or -1 for a table that is missing.
    static QList<int> rowCounts(const QString& path)
    {
        SentenceDatabase db;
        db.setDatabaseFile(path);
        if (!db.Connect(true))
            return {};
        QList<int> counts;
        for (const char* table : {"Saetze", "Standardsaetze", "Kopfnotensaetze"}) {
            QSqlQuery q = db.SQLSelect(QStringLiteral("SELECT count(*) FROM ") + QLatin1String(table));
            // A missing table leaves the query inactive, which is recorded as -1 instead of a
            // count.
            counts << (q.isActive() && q.next() ? q.value(0).toInt() : -1);
        }
        return counts;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_fixture = m_dir.filePath("fixture.vqd");
        // The fixture is built once; each test copies it instead of rebuilding it.
        QVERIFY(buildStoreFixture(m_fixture));
        // super, level, Nr, (unread), category, sub, variant, Du variant, first class, last class
        m_blocks = writeFile("saetze.txt", "Ober\t1\t5\t1\tKat\tSub\tS\x8atze a\tdu a\t1\t4\r"
                                           "Ober\t1\t5\t2\tKat\tSub\tb\tdu b\t1\t4\r"
                                           "Ober\t2\t6\t1\tKat\tSub\tc\t\t1\t4\r");
        // A main sentence and its appendix 1, giving 2 standard rows.
        m_standard = writeFile("standard.txt", "Zeugnis\t1\t1\t0\tZ1\rZeugnis\t1\t1\t1\tZ1 A\r");
        // A criterion head row and one grade sentence, giving 2 conduct rows.
        m_conduct = writeFile("kopfnoten.txt", "Arbeit\tSorgfalt\t1\t0\tKriterium\t\t1\r"
                                               "Arbeit\tSorgfalt\t1\t1\tSehr gut\tDu gut\t0\r");
        QVERIFY(!m_blocks.isEmpty() && !m_standard.isEmpty() && !m_conduct.isEmpty());
    }
    // QFile::copy does not overwrite, so the library must be gone before each test copies the
    // fixture in.
    void init() { QFile::remove(library()); }
    void cleanup() { QFile::remove(library()); }
    // Removes the settings library that mergeWithoutLibrary leaves in the application folder.
    void cleanupTestCase() { QFile::remove(appFile("zurueck.vqd")); }

    void import_data()
    {
        QTest::addColumn<int>("answer");           // 1 new, 0 merge, -1 cancel
        QTest::addColumn<QStringList>("files");    // chooser answers in order, "" cancels
        QTest::addColumn<QStringList>("kinds");    // what the teacher sees, in order
        QTest::addColumn<QList<int>>("counts");    // rows of Saetze, Standardsaetze, Kopfnotensaetze after
        QTest::addColumn<bool>("quits");
        // The rows the fixture holds: 12 block rows, 8 standard rows and 30 conduct rows, as built
        // by buildStoreFixture.
        const QList<int> fixture{12, 8, 30};
        QTest::newRow("new, all three files")
            << 1 << QStringList{"blocks", "standard", "conduct"}
            << QStringList{"message", "open", "box", "open", "box", "open", "box"} << QList<int>{2, 2, 2} << true;
        // Only two choosers open. Per the row name, the standard file is skipped along with the
        // block file, and the second chooser is the conduct one. The new library keeps all three
        // tables, all empty.
        QTest::newRow("new, block chooser cancelled: both skipped, empty tables")
            << 1 << QStringList{"", ""} << QStringList{"message", "open", "open", "box"} << QList<int>{0, 0, 0}
            << true;
        // Even with the standard chooser cancelled, its result box still shows and its table stays
        // empty.
        QTest::newRow("new, standard chooser cancelled: still its message")
            << 1 << QStringList{"blocks", "", ""}
            << QStringList{"message", "open", "box", "open", "box", "open", "box"} << QList<int>{2, 0, 0} << true;
        // Merging keeps the old block and standard rows and replaces the 30 conduct rows with the
        // file's 2.
        QTest::newRow("merge replaces only the conduct grades")
            << 0 << QStringList{"conduct"} << QStringList{"message", "open", "box"} << QList<int>{12, 8, 2} << true;
        // A cancelled chooser during a merge still empties the conduct table.
        QTest::newRow("merge, chooser cancelled: conduct grades emptied")
            << 0 << QStringList{""} << QStringList{"message", "open", "box"} << QList<int>{12, 8, 0} << true;
        // Cancelling at the question shows nothing more, does not quit and leaves the fixture
        // counts unchanged.
        QTest::newRow("cancel changes nothing") << -1 << QStringList{} << QStringList{"message"} << fixture << false;
    }
    void import()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, files);
        QFETCH(QStringList, kinds);
        QFETCH(QList<int>, counts);
        QFETCH(bool, quits);

        QVERIFY(QFile::copy(m_fixture, library()));
        FakePlatformServices fake;
        App app;
        int exits = 0;
        // Exit requests are counted instead of ending the test process.
        app.setExitFunction([&exits](int) { ++exits; });
        app.pPrefs = std::make_unique<PreferencesClass>();
        // A bare name resolves to the copy just placed in the application folder.
        QVERIFY(app.OpenSentenceDBwithName("Formulierungshilfen.vqd"));
        fake.messageAnswers.enqueue(answer);
        // Names in the data map to the prepared files; an empty entry enqueues an empty path,
        // which cancels that chooser.
        for (const QString& f : files)
            fake.openFileAnswers.enqueue(f == "blocks" ? m_blocks : f == "standard" ? m_standard
                                             : f == "conduct"                      ? m_conduct
                                                                                   : QString());

        // The import returns false in every row, whether it quits or not.
        QCOMPARE(app.ImportSentencesFromTabDelimFile(), false);
        // The exit request is only delivered once the event loop runs, so exits is read after
        // this.
        QCoreApplication::processEvents();

        QStringList shownKinds;
        for (const auto& s : fake.shown)
            shownKinds << s.kind;
        QCOMPARE(shownKinds, kinds);
        // Every queued chooser answer must be used, so the number of choosers opened matches the
        // data.
        QVERIFY(fake.openFileAnswers.isEmpty());
        const auto& question = fake.shown.first();
        QCOMPARE(question.header, QStringLiteral("Alte Datenbank löschen?"));
        QCOMPARE(question.text, QStringLiteral("Soll die bestehende Datenbank gelöscht und eine neue Fassung erzeugt "
                                               "werden? Oder soll die alte Datenbank weiterverwendet und um die "
                                               "Kopfnotensätze ergänzt werden?"));
        QCOMPARE(question.captions, (QStringList{"Löschen und neue", "Alte ergänzen", "Abbrechen"}));
        for (const auto& s : fake.shown)
            if (s.kind == QLatin1String("open"))
                QCOMPARE(s.header, QStringLiteral("Texttabelle öffnen..."));
        if (quits) {
            QCOMPARE(fake.shown.last().text,
                     QStringLiteral("Das Programm wird nun beendet und kann neu gestartet werden!"));
            // In each quitting row the conduct prompt is the dialog right before the final box: at
            // index 5 of 7 in the full rows, and at index 2 of 4 when the block chooser is
            // cancelled.
            QCOMPARE(fake.shown.at(kinds.size() - 2).text,
                     QStringLiteral("Bitte wählen Sie das Textdokument mit den Kopfnotenformulierungen aus:"));
            // The library is closed before the program quits.
            QVERIFY(!app.pSentenceDB->isConnected());
        } else {
            QVERIFY(app.pSentenceDB->isConnected());
        }
        QCOMPARE(exits > 0, quits);
        // Counts come from the file left in the application folder, not from App's connection.
        QCOMPARE(rowCounts(library()), counts);
    }

    // The texts of a full new import: prompts, counts, and what the files became.
    void newImportContents()
    {
        QVERIFY(QFile::copy(m_fixture, library()));
        FakePlatformServices fake;
        App app;
        app.setExitFunction([](int) {});
        app.pPrefs = std::make_unique<PreferencesClass>();
        QVERIFY(app.OpenSentenceDBwithName("Formulierungshilfen.vqd"));
        fake.messageAnswers.enqueue(1);
        // The paths are used in order by the block, standard and conduct choosers.
        fake.openFileAnswers << m_blocks << m_standard << m_conduct;
        app.ImportSentencesFromTabDelimFile();
        QCoreApplication::processEvents();

        const QStringList texts = fake.texts();
        // mid(1) skips the first question, which import already checks word for word.
        QCOMPARE(texts.mid(1), (QStringList{
                                   "Bitte wählen Sie das Textdokument mit den Formulierungshilfen aus:",
                                   "IMPORT Formulierungshilfen KOMPLETT!\n\n3 Zeilen importiert.\n"
                                   "2 Datensätze erzeugt",
                                   "Bitte wählen Sie das Textdokument mit den Standardformulierungen aus:",
                                   "IMPORT Standardformulierungen KOMPLETT!\n\n2 Zeilen importiert.",
                                   "Bitte wählen Sie das Textdokument mit den Kopfnotenformulierungen aus:",
                                   "Das Programm wird nun beendet und kann neu gestartet werden!",
                               }));

        SentenceDatabase db;
        db.setDatabaseFile(library());
        QVERIFY(db.Connect(true));
        SentenceStore store(&db);
        // Record Nr 5 covers classes 1–4, so classes "2" and "4" both reach it. Its two variants
        // come back joined by a newline, plain or in Du form.
        QCOMPARE(store.GetSentences2CatNumber(5, "2", false), QStringLiteral("Sätze a\nb"));
        QCOMPARE(store.GetSentences2CatNumber(5, "4", true), QStringLiteral("du a\ndu b"));
        // The third import line (level 2) has an empty Du field, so only its plain variant "c" is
        // checked.
        QCOMPARE(store.GetSentences2Category("Ober", "Kat", "Sub", "2", 1, false, false), QStringLiteral("c"));
        QCOMPARE(store.GetSentences2CategoryStd("Zeugnis"), QStringLiteral("Z1"));
        QCOMPARE(store.GetAppendices2StdSentences("Zeugnis", 1), QStringLiteral("Z1 A"));
        QCOMPARE(store.getKopfnotenSentence("1", 5, true, true), QStringLiteral("Du gut"));
        // The head row of the imported criterion (Satznr 0) is read together with the block row
        // that has Nr 5. The import must give it weight 1.0, changeable 1 from its last field, and
        // id 10005.
        QSqlQuery q = db.SQLSelect("SELECT Gewicht, Aenderbar, id FROM Kopfnotensaetze, Saetze WHERE Satznr = 0 "
                                   "AND Nr = 5");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toDouble(), 1.0);
        QCOMPARE(q.value(1).toInt(), 1);
        QCOMPARE(q.value(2).toInt(), 10005);
    }

    // "Alte ergänzen" without a library in the application folder: nothing is created, the
    // import says so and goes back to the library the settings name.
    void mergeWithoutLibrary()
    {
        // A copy left by an earlier run would make QFile::copy fail.
        QFile::remove(appFile("zurueck.vqd"));
        QVERIFY(QFile::copy(m_fixture, appFile("zurueck.vqd")));
        FakePlatformServices fake;
        App app;
        int exits = 0;
        app.setExitFunction([&exits](int) { ++exits; });
        app.pPrefs = std::make_unique<PreferencesClass>();
        // The settings name this library, which the import falls back to after saying the database
        // was not created.
        app.pPrefs->SetSentencesDBName("zurueck.vqd");
        QVERIFY(app.OpenSentenceDBwithName("zurueck.vqd"));
        fake.messageAnswers.enqueue(0);

        QCOMPARE(app.ImportSentencesFromTabDelimFile(), false);
        QCoreApplication::processEvents();

        // Only the question and one box are shown: no chooser, no quit message.
        QCOMPARE(fake.shown.size(), 2);
        QCOMPARE(fake.shown[1].kind, QStringLiteral("box"));
        QCOMPARE(fake.shown[1].text, QStringLiteral("Database not created"));
        // Merging does not create a library in the application folder when none is there.
        QVERIFY(!QFile::exists(library()));
        QCOMPARE(exits, 0);
        QVERIFY(app.pSentenceDB && app.pSentenceDB->isConnected());
        // App is connected again, to the library the settings name.
        QCOMPARE(app.pSentenceDB->databaseFile(), appFile("zurueck.vqd"));
    }
};

int main(int argc, char* argv[])
{
    // App is only created inside the test slots, after this application object exists.
    QApplication app(argc, argv);
    TestAppImport test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_appimport.moc"

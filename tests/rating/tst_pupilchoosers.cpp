// Where the pupil-document choosers open: never where another chooser (the target program's)
// happened to be last, but beside the pupil documents of this run, else in the documents folder.
#include "App.h"
#include "FakePlatformServices.h"
#include "HeadRatingWindow.h"
#include "PreferencesClass.h"
#include "PupilDocument.h"
#include "RatingFixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QStandardPaths>
#include <QTest>

class TestPupilChoosers : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakePlatformServices> m_fake;
    std::unique_ptr<App> m_app;

    HeadRatingWindow* newPupil(const QString& prename)
    {
        auto* window = new HeadRatingWindow;
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        window->initListBox();
        window->findChild<QLineEdit*>("PrenameEditField")->setText(prename);
        return window;
    }
    // Whether a window shows that pupil document.
    bool windowShows(const QString& file) const
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<HeadRatingWindow*>(w); window && window->f == file)
                return true;
        return false;
    }
    static QByteArray readAll(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QString folder(const QString& name) const
    {
        const QString path = m_dir->filePath(name);
        QDir().mkpath(path);
        return path;
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_fake = std::make_unique<FakePlatformServices>();
        m_app = std::make_unique<App>();
        m_app->pPrefs = std::make_unique<PreferencesClass>();
        m_app->pSentenceDB = criterionDatabase(m_dir->filePath("kv.vqd"), {{"K", "s", 1, "Eins"}});
        App::setRatingWindowFactory([]() -> RatingWindowLink* { return new HeadRatingWindow; });
    }
    void cleanup()
    {
        QList<QPointer<HeadRatingWindow>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<HeadRatingWindow*>(w))
                windows.append(window);
        for (const QPointer<HeadRatingWindow>& window : windows)
            if (window) {
                window->dirty = false;
                delete window;
            }
        App::setRatingWindowFactory(nullptr);
        m_app.reset();
        m_fake.reset();
        m_dir.reset();
    }

    // Nothing used yet: both open in the documents folder (home where there is none).
    void firstChoosersOpenInTheDocumentsFolder()
    {
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString expected = QFileInfo(documents).isDir() ? documents : QDir::homePath();
        QCOMPARE(App::documentsFolder(), expected);

        newPupil("Anna")->saveDocument(); // cancelled
        QCOMPARE(m_fake->saveFolders, QStringList{expected});
        m_app->_kFileMenuSchueleroeffnen_Action();
        QCOMPARE(m_fake->openFolders, QStringList{expected});
        QVERIFY(m_fake->openSideBars.constFirst().contains(expected));
    }

    // A pupil saved into one folder: the next open starts there; a pupil opened from another
    // folder: the next new pupil is saved there.
    void choosersFollowThePupilDocumentsOfThisRun()
    {
        const QString classA = folder("klasse-a");
        const QString classB = folder("klasse-b");

        HeadRatingWindow* ben = newPupil("Ben");
        m_fake->saveFileAnswers.enqueue(classB + "/ben");
        QVERIFY(ben->saveDocument());
        delete ben;
        HeadRatingWindow* anna = newPupil("Anna");
        m_fake->saveFileAnswers.enqueue(classA + "/anna");
        QVERIFY(anna->saveDocument());
        QCOMPARE(anna->f, classA + "/anna.kvk");
        QCOMPARE(m_fake->saveFolders.last(), classB);

        m_fake->openFileAnswers.enqueue(classB + "/ben.kvk");
        m_app->_kFileMenuSchueleroeffnen_Action();
        QCOMPARE(m_fake->openFolders.last(), classA);
        QVERIFY(windowShows(classB + "/ben.kvk"));

        newPupil("Clara")->saveDocument(); // cancelled
        QCOMPARE(m_fake->saveFolders.last(), classB);
    }

    // The save chooser adds ".kvk" itself, so its replace question names the file that is written;
    // a name that still comes back without it is never written over an existing file unasked.
    void nameWithoutSuffixNeverReplacesUnasked_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("answer"); // to our own replace question
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("written");
        QTest::newRow("existing, Abbrechen") << "Anna" << -1 << true << false;
        QTest::newRow("existing, Ersetzen") << "Anna" << 1 << true << true;
        QTest::newRow("confirmed by the chooser") << "Anna.kvk" << -1 << false << true;
        QTest::newRow("new name") << "Clara" << -1 << false << true;
    }
    void nameWithoutSuffixNeverReplacesUnasked()
    {
        QFETCH(QString, typed);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, written);
        const QString anna = m_dir->filePath("Anna.kvk");
        QFile rated(anna);
        QVERIFY(rated.open(QIODevice::WriteOnly));
        rated.write("<KorvenalKopfnoten><Vorname>Anna</Vorname><Kopfnoten>1</Kopfnoten></KorvenalKopfnoten>");
        rated.close();
        const QString target = m_dir->filePath(QFileInfo(typed).completeBaseName() + ".kvk");
        const QByteArray before = QFileInfo::exists(target) ? readAll(target) : QByteArray();

        HeadRatingWindow* window = newPupil("Neu");
        m_fake->saveFileAnswers.enqueue(m_dir->filePath(typed));
        m_fake->messageAnswers.enqueue(answer);
        QCOMPARE(window->saveDocument(), written);
        QCOMPARE(m_fake->saveSuffixes, QStringList{"kvk"});
        const bool questionShown = m_fake->shown.last().kind == QLatin1String("message");
        QCOMPARE(questionShown, asked);
        if (asked)
            QCOMPARE(m_fake->shown.last().header, QStringLiteral("„Anna.kvk“ ist bereits vorhanden."));
        QCOMPARE(window->f, written ? target : QString());
        QCOMPARE(readAll(target), written ? PupilDocument::toXml(*window->s) : before);
    }

    // A folder used before that is gone meanwhile is no place to open in.
    void vanishedFolderFallsBackToDocuments()
    {
        const QString gone = folder("weg");
        m_app->notePupilDocument(gone + "/x.kvk");
        QCOMPARE(m_app->pupilDocumentFolder(), gone);
        QVERIFY(QDir(gone).removeRecursively());
        QCOMPARE(m_app->pupilDocumentFolder(), App::documentsFolder());
        // The window's own document comes first.
        QCOMPARE(m_app->pupilDocumentFolder(m_dir->filePath("kv.vqd")), m_dir->path());
    }
};

QTEST_MAIN(TestPupilChoosers)
#include "tst_pupilchoosers.moc"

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

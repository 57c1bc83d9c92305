// The rating window's print items reach the form with the window's own record.
#include "App.h"
#include "FakePlatformServices.h"
#include "HeadRatingWindow.h"
#include "KopfnotenFormLink.h"
#include "Menu.h"
#include "PdfProbe.h"
#include "PreferencesClass.h"
#include "PrintKopfnotenformularWindow.h"
#include "Schueler.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

class RatingWindowPrintTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void printItems_data();
    void printItems();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakePlatformServices> m_services;
    std::unique_ptr<App> m_app;
    QPointer<HeadRatingWindow> m_window;
};

void RatingWindowPrintTest::initTestCase()
{
    kopfnotenform::setPrintFunction(&PrintKopfnotenformularWindow::printFromRatingWindow);
}

void RatingWindowPrintTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_services = std::make_unique<FakePlatformServices>();
    m_app = std::make_unique<App>();
    m_app->pPrefs = std::make_unique<PreferencesClass>();
    const QString path = m_dir->filePath(QStringLiteral("Formulierungshilfen.vqd"));
    QVERIFY(QFile::copy(QStringLiteral(KV_BINARY_DIR "/Formulierungshilfen.vqd"), path));
    QVERIFY(m_app->OpenSentenceDBwithName(path));
}

void RatingWindowPrintTest::cleanup()
{
    if (m_window) {
        m_window->dirty = false;
        delete m_window;
    }
    if (PrintKopfnotenformularWindow::exists())
        delete PrintKopfnotenformularWindow::instance();
    m_app.reset();
    m_services.reset();
    m_dir.reset();
}

void RatingWindowPrintTest::printItems_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<bool>("withData");
    QTest::newRow("Drucken...") << QStringLiteral("kFileMenuDrucken") << QKeySequence(QStringLiteral("Ctrl+P")) << true;
    QTest::newRow("Leerformular drucken...")
        << QStringLiteral("kFileMenuLeerformulardrucken") << QKeySequence(QStringLiteral("Ctrl+Shift+P")) << false;
}

void RatingWindowPrintTest::printItems()
{
    QFETCH(QString, item);
    QFETCH(QKeySequence, keys);
    QFETCH(bool, withData);
    m_window = new HeadRatingWindow;
    m_window->show();
    m_window->initListBox();
    m_window->findChild<QLineEdit*>(QStringLiteral("PrenameEditField"))->setText(QStringLiteral("Jörg"));
    m_window->findChild<QLineEdit*>(QStringLiteral("NameEditField"))->setText(QStringLiteral("Gärtner"));
    const Schueler::KNRow criterion = m_window->s->row(2);
    QVERIFY(!criterion.sgn.isEmpty());
    m_window->s->setRating(criterion.mainCat, criterion.subCat, criterion.sgn, 5);
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));

    Menu::instance().updateEnabling();
    QAction* action = Menu::instance().item(item);
    QVERIFY(action && action->isEnabled());
    QCOMPARE(action->shortcut(), keys);

    const QString pdf = m_dir->filePath(QStringLiteral("bogen.pdf"));
    m_services->printAnswers.enqueue(FakePlatformServices::PrintAnswer::pdf(pdf));
    QTest::keySequence(m_window, keys);

    QCOMPARE(pdfprobe::pageCount(pdf), 1);
    const QString text = pdfprobe::text(pdf);
    QCOMPARE(text.section(u'\n', 0, 0), withData ? QStringLiteral("Beurteilungsbogen für: Jörg Gärtner")
                                                 : QStringLiteral("Beurteilungsbogen für:"));
    const QList<pdfprobe::Word> words = pdfprobe::words(pdf);
    const auto marks = std::count_if(words.begin(), words.end(), [](const auto& w) { return w.text == "X"; });
    QCOMPARE(marks, withData ? 1 : 0);
    // The filled print leaves the form window hidden and alive; the blank one closes it.
    QCOMPARE(PrintKopfnotenformularWindow::exists(), withData);
    if (withData)
        QVERIFY(!PrintKopfnotenformularWindow::instance()->isVisible());
    // The rating window stays as it was.
    QVERIFY(m_window && m_window->isVisible());
    QCOMPARE(m_window->s->getRating(criterion.mainCat, criterion.subCat, criterion.sgn), 5.0);
}

QTEST_MAIN(RatingWindowPrintTest)
#include "tst_ratingwindowprint.moc"

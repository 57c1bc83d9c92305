// The rating window on a netbook screen (1024 x 600 pixels), run once at 100 % and once at 135 %
// (QT_SCALE_FACTOR): it opens wholly on the screen with every control inside it and each control
// as large as its text needs; it keeps its physical size where the screen holds it.
#include "App.h"
#include "FakePlatformServices.h"
#include "FormScale.h"
#include "HeadRatingWindow.h"
#include "PreferencesClass.h"
#include "RatingFixture.h"
#include "SentenceDatabase.h"
#include "WindowPlacement.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>

namespace {
// The window as designed, in points.
constexpr QSize kDesigned(605, 379);

QString rectText(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}
} // namespace

class TestRatingWindowScreen : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    std::unique_ptr<FakePlatformServices> m_fake;
    std::unique_ptr<App> m_app;
    QPointer<HeadRatingWindow> m_window;

    QRect available() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
    bool at135() const { return qEnvironmentVariable("QT_SCALE_FACTOR") == QLatin1String("1.35"); }

private slots:
    void initTestCase()
    {
        // 1024 x 600 pixels, in the desktop's scaled units.
        const double factor = at135() ? 1.35 : 1.0;
        QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(),
                 QSize(qRound(1024 / factor), qRound(600 / factor)));
        WindowPlacement::install(qApp);
        m_fake = std::make_unique<FakePlatformServices>();
        m_app = std::make_unique<App>();
        m_app->pPrefs = std::make_unique<PreferencesClass>();
        m_app->pSentenceDB =
            criterionDatabase(m_dir.filePath("kv.vqd"), {{"K", "s", 1, "Eins"}, {"L", "u", 2, "Zwei"}});
        QVERIFY(m_app->pSentenceDB);
    }

    void init()
    {
        m_window = new HeadRatingWindow;
        m_window->show();
        m_window->initListBox();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void cleanup() { delete m_window; }

    void opensWholeWithEveryControlInside()
    {
        QVERIFY2(available().contains(m_window->frameGeometry()), qPrintable(rectText(m_window->frameGeometry())));
        QWidget* central = m_window->centralWidget();
        QVERIFY2(m_window->rect().contains(central->geometry()), qPrintable(rectText(central->geometry())));
        const auto controls = central->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        QVERIFY(!controls.isEmpty());
        for (const QWidget* control : controls)
            QVERIFY2(central->rect().contains(control->geometry()),
                     qPrintable(control->objectName() + QLatin1Char(' ') + rectText(control->geometry())));
    }

    // Text shrinks with the layout: each control still holds its text, the sex box its arrow too.
    void controlsHoldTheirText()
    {
        auto* sex = m_window->findChild<QComboBox*>("SexPopupMenu");
        QVERIFY(sex);
        QVERIFY2(sex->minimumSizeHint().width() <= sex->width(),
                 qPrintable(QStringLiteral("%1 > %2").arg(sex->minimumSizeHint().width()).arg(sex->width())));
        for (const char* name : {"StaticText1", "StaticText2", "StaticText3", "StaticText4"}) {
            auto* label = m_window->findChild<QLabel*>(name);
            QVERIFY(label);
            QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(), name);
            QVERIFY2(label->fontMetrics().height() <= label->height(), name);
        }
        for (const char* name : {"PrenameEditField", "NameEditField"}) {
            auto* field = m_window->findChild<QLineEdit*>(name);
            QVERIFY(field);
            QVERIFY2(field->minimumSizeHint().height() <= field->height(), name);
        }
    }

    void keepsItsPhysicalSizeWhereTheScreenHoldsIt()
    {
        const QSize physical = FormScale::forWidget(m_window).scaled(kDesigned);
        const QSize shown = m_window->centralWidget()->size();
        if (!at135()) {
            QCOMPARE(shown, physical);
            return;
        }
        // Too tall for the screen: smaller, in the designed proportions (and whole, as above).
        QVERIFY2(shown.height() < physical.height(), qPrintable(QString::number(shown.height())));
        QVERIFY(qAbs(double(shown.width()) / shown.height() - double(kDesigned.width()) / kDesigned.height()) < 0.02);
    }
};

QTEST_MAIN(TestRatingWindowScreen)
#include "tst_ratingwindowscreen.moc"

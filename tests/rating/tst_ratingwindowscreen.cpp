// The rating window on a netbook screen (1024 x 600 pixels) and on a desktop one (1280 x 1024,
// KV_TEST_SCREEN), each run once at 100 % and once at 135 % (QT_SCALE_FACTOR): it opens wholly on
// the screen with every control inside it and each control as large as its text needs; it keeps its
// physical size where the screen holds it; every label of its list stands whole in its cell.
#include "App.h"
#include "FakePlatformServices.h"
#include "FormScale.h"
#include "HeadRatingWindow.h"
#include "KopfnotenListBox.h"
#include "PaintRecording.h"
#include "PreferencesClass.h"
#include "RatingFixture.h"
#include "RecoveryCopies.h"
#include "SentenceDatabase.h"
#include "WindowPlacement.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTextDocument>
#include <QTreeWidget>

namespace {
// The window as designed, in points.
constexpr QSize kDesigned(605, 379);

QString rectText(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

enum class ListPart { Header, RowTexts, SegmentLabels };
} // namespace
Q_DECLARE_METATYPE(ListPart)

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
    bool desktopScreen() const { return qEnvironmentVariable("KV_TEST_SCREEN") == QLatin1String("1280x1024"); }

private slots:
    void initTestCase()
    {
        // 1024 x 600 pixels (or 1280 x 1024), in the desktop's scaled units.
        const double factor = at135() ? 1.35 : 1.0;
        const QSize pixels = desktopScreen() ? QSize(1280, 1024) : QSize(1024, 600);
        QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(),
                 QSize(qRound(pixels.width() / factor), qRound(pixels.height() / factor)));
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
        if (!at135() || desktopScreen()) {
            QCOMPARE(shown, physical);
            return;
        }
        // Too tall for the screen: smaller, in the designed proportions (and whole, as above).
        QVERIFY2(shown.height() < physical.height(), qPrintable(QString::number(shown.height())));
        QVERIFY(qAbs(double(shown.width()) / shown.height() - double(kDesigned.width()) / kDesigned.height()) < 0.02);
    }

    // Each label of the list as painted, with its font's whole height and its width: the header's
    // inside their sections, the rows' texts inside their rows, and the labels of the result bars and
    // rating selectors inside the frames of their segments, clear of the frame's lines.
    void listLabelsStandWhole_data()
    {
        QTest::addColumn<ListPart>("part");
        QTest::addColumn<int>("least"); // texts at least painted, so a list that paints nothing fails
        QTest::newRow("header") << ListPart::Header << 4;
        QTest::newRow("category and criterion texts") << ListPart::RowTexts << 4;
        // Two categories with four segments each, two criteria with five labelled segments each.
        QTest::newRow("bar and selector labels") << ListPart::SegmentLabels << 18;
    }
    void listLabelsStandWhole()
    {
        QFETCH(ListPart, part);
        QFETCH(int, least);
        auto* list = m_window->findChild<KopfnotenListBox*>("KatListBox");
        QVERIFY(list);
        // Every folder open, down to the criteria.
        for (int i = 0; i < list->rowCount(); ++i)
            list->rowAt(i)->setExpanded(true);
        QTRY_VERIFY(list->rowCount() >= 6);
        QApplication::processEvents();

        if (part == ListPart::Header) {
            QHeaderView* header = list->header();
            const Painting painted = recordPainting(header);
            QVERIFY2(painted.texts.size() >= least, qPrintable(QString::number(painted.texts.size())));
            for (const PaintedText& t : painted.texts) {
                const int section = header->logicalIndexAt(t.box.center().x());
                const QRect cell(header->sectionViewportPosition(section), 0, header->sectionSize(section),
                                 header->height());
                QVERIFY2(cell.contains(t.box),
                         qPrintable(t.text + QLatin1Char(' ') + rectText(t.box) + " in " + rectText(cell)));
            }
            return;
        }

        const Painting painted = recordPainting(list->viewport());
        int checked = 0;
        for (const PaintedText& t : painted.texts) {
            const QModelIndex index = list->indexAt(QPoint(t.box.center().x(), t.box.bottom() - 1));
            QVERIFY2(index.isValid(), qPrintable(t.text + QLatin1Char(' ') + rectText(t.box)));
            const QRect row = list->visualRect(index);
            const bool segment = index.column() == KopfnotenListBox::kCellColumn;
            if (segment != (part == ListPart::SegmentLabels))
                continue;
            ++checked;
            const QString where = t.text + QLatin1Char(' ') + rectText(t.box) + " in " + rectText(row);
            QVERIFY2(row.contains(t.box), qPrintable(where));
            if (!segment)
                continue;
            // The frame it labels: the tightest shape of the cell around it (before its light shadow a
            // pixel lower), whose lines it keeps off. A one-pixel outline of (x, y, w, h) is drawn on
            // x and x + w: its inside starts a pixel in and ends where the rectangle does.
            QRect frame;
            for (const QRect& shape : painted.shapes) {
                if (!row.contains(shape) || shape.left() > t.box.center().x() || t.box.center().x() > shape.right())
                    continue;
                const qint64 area = qint64(shape.width()) * shape.height();
                const qint64 best = qint64(frame.width()) * frame.height();
                if (frame.isNull() || area < best || (area == best && shape.top() < frame.top()))
                    frame = shape;
            }
            QVERIFY2(!frame.isNull(), qPrintable(where));
            QVERIFY2(frame.adjusted(1, 1, 0, 0).contains(t.box), qPrintable(where + " frame " + rectText(frame)));
        }
        QVERIFY2(checked >= least, qPrintable(QString::number(checked)));
    }

    // The notice that the recovery copies cannot be written stands above the list, its text wrapped
    // and whole, its close button inside, and leaves the list room for its rows.
    void copyNoticeStandsWhole()
    {
        const QString blocked = QFileInfo(RecoveryCopies::folder()).path();
        m_app->tellRecoveryCopiesFail(QStringLiteral("„%1“ ist kein Ordner").arg(blocked));
        auto* notice = m_window->findChild<QWidget*>("NoticeBar");
        auto* label = m_window->findChild<QLabel*>("NoticeText");
        auto* close = m_window->findChild<QAbstractButton*>("NoticeCloseButton");
        QVERIFY(notice && label && close);
        QVERIFY(notice->isVisible());
        auto* list = m_window->findChild<KopfnotenListBox*>("KatListBox");
        QTRY_VERIFY(notice->geometry().bottom() < list->geometry().top());
        QWidget* central = m_window->centralWidget();
        const QRect shown(notice->mapTo(central, QPoint()), notice->size());
        QVERIFY2(central->rect().contains(shown), qPrintable(rectText(shown)));
        QVERIFY2(notice->rect().contains(close->geometry()), qPrintable(rectText(close->geometry())));
        // Laid out as the label lays it out: no line wider than the label, no line below its bottom.
        QVERIFY(label->text().contains(QDir::toNativeSeparators(RecoveryCopies::folder())));
        QTextDocument text;
        text.setDefaultFont(label->font());
        text.setDocumentMargin(0);
        text.setHtml(label->text());
        text.setTextWidth(label->contentsRect().width());
        QVERIFY2(text.idealWidth() <= label->contentsRect().width(),
                 qPrintable(QStringLiteral("%1 > %2").arg(text.idealWidth()).arg(label->contentsRect().width())));
        QVERIFY2(text.size().height() <= label->contentsRect().height(),
                 qPrintable(QStringLiteral("%1 > %2").arg(text.size().height()).arg(label->contentsRect().height())));
        QVERIFY2(label->heightForWidth(label->width()) <= label->height(), qPrintable(rectText(label->geometry())));
        // The header and at least three rows.
        QVERIFY2(list->viewport()->height() >= 3 * list->visualRect(list->model()->index(0, 0)).height(),
                 qPrintable(rectText(list->geometry())));
        // Closed, it gives the list its room back.
        QTest::mouseClick(close, Qt::LeftButton);
        QVERIFY(!notice->isVisible());
        QTRY_COMPARE(list->parentWidget()->height(), list->height());
    }
};

QTEST_MAIN(TestRatingWindowScreen)
#include "tst_ratingwindowscreen.moc"

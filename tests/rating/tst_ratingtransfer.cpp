// The rating window's list in use and its transfer: painted selection and grey rows, a click on a
// selector rates without touching the selection, the sentences of the selected rows reach the
// (scripted) target link through the button and the menu item, and a single row drags out.
#include "App.h"
#include "ClosedHand.h"
#include "FakePlatformServices.h"
#include "FakeTargetBridge.h"
#include "HeadRatingWindow.h"
#include "KopfnotenListBox.h"
#include "Menu.h"
#include "PreferencesClass.h"
#include "RatingCell.h"
#include "Schueler.h"
#include "SentenceDatabase.h"
#include "SentenceImport.h"
#include "SentenceSchema.h"
#include "SentenceWindow.h"
#include "TransferButton.h"

#include <QAction>
#include <QComboBox>
#include <QDrag>
#include <QHeaderView>
#include <QKeySequence>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {
const QStringList kEveryRow{"K//", "K/s/", "K/s/1", "K/s/2", "K/t/", "K/t/3", "L//", "L/u/", "L/u/4"};

struct Criterion
{
    QString mainCat;
    QString subCat;
    int sgn;
};

// K: s (1, 2) and t (3); L: u (4). Sentence m of group n reads "_ n<n>r<rating> #er/sie#." for the
// rating 6 - m it belongs to, its Du form "Du _ n<n>r<rating>.".
std::unique_ptr<SentenceDatabase> transferDatabase(const QString& path)
{
    auto db = SentenceSchema::createDatabase(path, true, true, true, true,
                                             [](const QString& e) { qWarning("%s", qPrintable(e)); });
    if (!db)
        return db;
    SentenceImport in(*db, [](const QString& e) { qWarning("%s", qPrintable(e)); });
    const QList<Criterion> criteria{{"K", "s", 1}, {"K", "s", 2}, {"K", "t", 3}, {"L", "u", 4}};
    for (const Criterion& c : criteria) {
        in.InsertKopfnotenDBRec(c.mainCat, c.subCat, c.sgn, 0, QStringLiteral("Kriterium %1").arg(c.sgn), QString(),
                                "1");
        for (int m = 1; m <= 5; ++m) {
            const QString tag = QStringLiteral("n%1r%2").arg(c.sgn).arg(6 - m);
            in.InsertKopfnotenDBRec(c.mainCat, c.subCat, c.sgn, m, QStringLiteral("_ %1 #er/sie#.").arg(tag),
                                    QStringLiteral("Du _ %1.").arg(tag), "1");
        }
    }
    return db;
}
} // namespace

class TestRatingTransfer : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakePlatformServices> m_fake;
    std::unique_ptr<FakeTargetBridge> m_bridge;
    std::unique_ptr<App> m_app;
    QPointer<HeadRatingWindow> m_window;

    KopfnotenListBox* list() const { return m_window->findChild<KopfnotenListBox*>("KatListBox"); }
    TransferButton* button() const { return m_window->findChild<TransferButton*>("TransferNumListButton"); }
    // A row by "main/sub/sgn", e.g. "K/s/1", "K/s/" (a sub-category), "K//" (a main category).
    QTreeWidgetItem* row(const QString& key) const
    {
        const QStringList k = key.split(u'/');
        return list()->findItem(k.value(0), k.value(1), k.value(2));
    }
    void select(const QStringList& keys)
    {
        list()->clearSelection();
        for (const QString& key : keys)
            row(key)->setSelected(true);
    }
    QStringList transferred() const
    {
        QStringList texts;
        for (const FakeTargetBridge::Call& call : m_bridge->calls)
            if (call.kind == QLatin1String("select"))
                texts << call.text;
        return texts;
    }
    // Where a point of the rating column of that row lies in the viewport.
    QPoint ratingPoint(const QString& key, int x) const
    {
        const QRect cell = list()->visualRect(list()->indexFromItem(row(key), KopfnotenListBox::kCellColumn));
        return cell.topLeft() + QPoint(x, cell.height() / 2);
    }
    // As a mouse sends it: a click, then the double click's press and its release.
    void doubleClick(const QPoint& at)
    {
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(list()->viewport(), Qt::LeftButton, {}, at);
    }
    // The drag shows the closed hand, over a drop target and elsewhere.
    static bool showsClosedHand(const QDrag* drag)
    {
        const QImage hand = closedHandCursor().toImage();
        return !hand.isNull() && drag->dragCursor(Qt::CopyAction).toImage() == hand &&
               drag->dragCursor(Qt::IgnoreAction).toImage() == hand;
    }
    int segmentWidth(const QString& key) const
    {
        return RatingCell::segmentWidthFor(
            list()->visualRect(list()->indexFromItem(row(key), KopfnotenListBox::kCellColumn)).width());
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_fake = std::make_unique<FakePlatformServices>();
        m_bridge = std::make_unique<FakeTargetBridge>();
        m_app = std::make_unique<App>();
        m_app->pPrefs = std::make_unique<PreferencesClass>();
        m_app->pPrefs->SetTargetProcessname(QStringLiteral("kate"));
        m_app->pPrefs->SetTargetProcessCreator(QStringLiteral("C#+A"));
        m_app->pPrefs->SetConnectionType(QStringLiteral("ConectCustom"));
        m_app->pSentenceDB = transferDatabase(m_dir->filePath("kv.vqd"));
        QVERIFY(m_app->pSentenceDB);

        m_window = new HeadRatingWindow;
        m_window->resize(700, 500);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        m_window->initListBox();
        Schueler& s = *m_window->s;
        s.setRating("K", "s", "1", 5);
        s.setRating("K", "s", "2", 1);
        s.setRating("K", "t", "3", 3);
        s.setUebernahme("K", "t", "3", false);
        for (const QString& sub : {"K/s/", "K/t/", "L/u/"})
            row(sub)->setExpanded(true);
        m_window->findChild<QLineEdit*>("PrenameEditField")->setText(QStringLiteral("Max"));
        button()->setTimings(5, 5, 20);
    }

    void cleanup()
    {
        if (SentenceWindow::exists())
            delete SentenceWindow::instance();
        if (m_window) {
            m_window->dirty = false;
            delete m_window;
        }
        m_app.reset();
        m_bridge.reset();
        m_fake.reset();
        m_dir.reset();
    }

    void transferOfSelectedRows_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("du");
        QTest::addColumn<bool>("female");
        QTest::addColumn<QString>("text");
        // Each sentence with its blank, and one more per selected row.
        QTest::newRow("criterion ++") << QStringList{"K/s/1"} << false << false << "Max n1r5 er.  ";
        QTest::newRow("criterion --") << QStringList{"K/s/2"} << false << false << "Max n2r1 er.  ";
        QTest::newRow("female") << QStringList{"K/s/1"} << false << true << "Max n1r5 sie.  ";
        QTest::newRow("Du form as it stands") << QStringList{"K/s/1"} << true << false << "Du _ n1r5.  ";
        QTest::newRow("transfer box cleared") << QStringList{"K/t/3"} << false << false << " ";
        QTest::newRow("unrated") << QStringList{"L/u/4"} << false << false << " ";
        QTest::newRow("sub-category") << QStringList{"K/s/"} << false << false << "Max n1r5 er. Max n2r1 er.  ";
        QTest::newRow("main category") << QStringList{"K//"} << false << false << "Max n1r5 er. Max n2r1 er.  ";
        // A criterion covered by several selected rows goes out once, with the first of them; a row
        // with nothing left adds nothing, not even its blank.
        QTest::newRow("sub-category and its criterion")
            << QStringList{"K/s/1", "K/s/"} << false << false << "Max n1r5 er. Max n2r1 er.  ";
        QTest::newRow("main, sub-category and criterion rows")
            << QStringList{"K/s/2", "K/s/", "K//"} << false << false << "Max n1r5 er. Max n2r1 er.  ";
        QTest::newRow("every row") << kEveryRow << false << false << "Max n1r5 er. Max n2r1 er.   ";
        QTest::newRow("every row, Du form") << kEveryRow << true << false << "Du _ n1r5. Du _ n2r1.   ";
        QTest::newRow("nothing selected") << QStringList{} << false << false << "";
    }
    void transferOfSelectedRows()
    {
        QFETCH(QStringList, rows);
        QFETCH(bool, du);
        QFETCH(bool, female);
        QFETCH(QString, text);
        m_app->pPrefs->SetUseDu(du);
        m_window->findChild<QComboBox*>("SexPopupMenu")->setCurrentIndex(female ? 1 : 0);
        select(rows);
        QVERIFY(button()->isEnabled());
        QTest::mouseClick(button(), Qt::LeftButton);
        QCOMPARE(transferred(), QStringList{text});
        // The menu item "Übernehmen" (Ctrl+U) of the window in front hands over the same text.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        m_window->enableMenuItems();
        QAction* item = Menu::instance().item("TransferMenuItem");
        QVERIFY(item->isEnabled());
        QCOMPARE(item->shortcut(), QKeySequence(QStringLiteral("Ctrl+U")));
        item->trigger();
        QCOMPARE(transferred(), (QStringList{text, text}));
        QCOMPARE(m_fake->beeps, 0);
    }

    void rowWithoutCriteriaBeepsTwicePerClick()
    {
        // A row that covers no criterion (no cell in the rating column).
        QTreeWidgetItem* bare = list()->addPlainRow(nullptr, QStringLiteral("leer"));
        list()->clearSelection();
        bare->setSelected(true);
        QTest::mouseClick(button(), Qt::LeftButton);
        QCOMPARE(m_fake->beeps, 2);
        QCOMPARE(transferred(), QStringList{" "});
    }

    // Without a target program the teacher is asked to choose one, then told that the text waits on
    // the clipboard. Both boxes stand on the window the transfer came from, even when the desktop
    // put another of our windows in front while the chooser was up.
    void boxesOfATransferStandOnItsWindow_data()
    {
        QTest::addColumn<bool>("fromRatingWindow");
        QTest::newRow("rating window") << true;
        QTest::newRow("sentence window") << false;
    }
    void boxesOfATransferStandOnItsWindow()
    {
        QFETCH(bool, fromRatingWindow);
        m_app->pPrefs->SetTargetProcessname(QString());
        m_app->pPrefs->SetTargetProcessCreator(QString());
        SentenceWindow* sentences = SentenceWindow::instance();
        sentences->show();
        QVERIFY(QTest::qWaitForWindowExposed(sentences));
        QWidget* origin = fromRatingWindow ? static_cast<QWidget*>(m_window) : sentences;
        QWidget* other = fromRatingWindow ? static_cast<QWidget*>(sentences) : m_window;
        origin->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(origin));
        bool otherInFront = false;
        m_fake->whileDialog = [&] {
            other->activateWindow();
            otherInFront = QTest::qWaitForWindowActive(other);
        };
        select({"K/s/1"});
        if (fromRatingWindow)
            m_window->DoTransfer();
        else
            sentences->DoTransfer();
        m_fake->whileDialog = nullptr;
        QVERIFY(otherInFront);

        QStringList headers;
        for (const FakePlatformServices::Shown& box : std::as_const(m_fake->shown)) {
            if (box.kind != QLatin1String("ok"))
                continue;
            headers << box.header;
            QVERIFY2(box.owner == origin, qPrintable(box.header + QStringLiteral(" stands on ") +
                                                     (box.owner ? box.owner->objectName() : QStringLiteral("none"))));
        }
        QCOMPARE(headers, (QStringList{"Bitte Zielanwendung öffnen", "Text in der Zwischenablage"}));
        QVERIFY(transferred().isEmpty());
    }

    void heldButtonDragsTheSelectedRows_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("text");
        QTest::newRow("two criteria") << QStringList{"K/s/2", "K/s/1"} << "Max n1r5 er.  Max n2r1 er.  ";
        QTest::newRow("every row, each sentence once") << kEveryRow << "Max n1r5 er. Max n2r1 er.   ";
    }
    void heldButtonDragsTheSelectedRows()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, text);
        select(rows);
        QString dragged;
        bool closedHand = false;
        button()->setDragStarter([&](TransferButton* b, const QString& t) {
            dragged = t;
            const std::unique_ptr<QDrag> drag(b->createDrag(t));
            closedHand = showsClosedHand(drag.get());
            return QPoint(-50, -50); // dropped elsewhere
        });
        QTest::mousePress(button(), Qt::LeftButton);
        QTRY_VERIFY(!button()->isPressActive());
        QCOMPARE(dragged, text);
        QVERIFY(closedHand);
        QVERIFY(transferred().isEmpty());
    }

    void singleRowDrag()
    {
        // Two rows selected; the drag from one of them carries that row alone, without the list's blank.
        select({"K/s/1", "K/s/2"});
        QString dragged;
        int drags = 0;
        bool closedHand = false;
        list()->setDragStarter([&](const QDrag* drag) {
            dragged = drag->mimeData()->text();
            closedHand = showsClosedHand(drag);
            ++drags;
        });
        QWidget* viewport = list()->viewport();
        const QRect text = list()->visualItemRect(row("K/s/2"));
        const QPoint from(text.left() + text.width() / 4, text.center().y());
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 4; ++step) {
            const QPoint to = from + QPoint(0, 10 * step);
            QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(viewport, &move);
        }
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, from + QPoint(0, 40));
        QCOMPARE(drags, 1);
        QCOMPARE(dragged, QStringLiteral("Max n2r1 er. "));
        QVERIFY(closedHand);
        QVERIFY(transferred().isEmpty());

        // A row whose criterion is unrated drags an empty text all the same.
        list()->startRowDrag(row("L/u/4"));
        QCOMPARE(drags, 2);
        QCOMPARE(dragged, QString());

        // With every row selected, a dragged row still carries all of its own sentences.
        select(kEveryRow);
        list()->startRowDrag(row("K/s/1"));
        QCOMPARE(dragged, QStringLiteral("Max n1r5 er. "));
        list()->startRowDrag(row("K//"));
        QCOMPARE(dragged, QStringLiteral("Max n1r5 er. Max n2r1 er. "));
    }

    void clickOnSelectorRatesAndLeavesTheSelection()
    {
        select({"K/s/1"});
        const int s = segmentWidth("K/s/2");
        QVERIFY(s > 0);
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, ratingPoint("K/s/2", 3 + 4 * s + s / 2));
        QCOMPARE(m_window->s->getRating("K", "s", "2"), 4.0);
        QVERIFY(row("K/s/1")->isSelected());
        QVERIFY(!row("K/s/2")->isSelected());
        QCOMPARE(m_window->dirty, true);

        // The margin left of the first segment clears; a double click rates and toggles no folder.
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, ratingPoint("K/s/2", 1));
        QCOMPARE(m_window->s->getRating("K", "s", "2"), 0.0);
        doubleClick(ratingPoint("K/s/2", 3 + 2 * s + 1));
        QCOMPARE(m_window->s->getRating("K", "s", "2"), 2.0);
        doubleClick(ratingPoint("K/s/", 3 + 3 * s));
        QVERIFY(row("K/s/")->isExpanded());
        QVERIFY(row("K/s/1")->isSelected());

        // The text column selects as in any list.
        const QRect text = list()->visualItemRect(row("K/s/2"));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, QPoint(text.left() + 60, text.center().y()));
        QVERIFY(row("K/s/2")->isSelected());
        QVERIFY(!row("K/s/1")->isSelected());
    }

    void transferTickReadableOnSelection_data()
    {
        QTest::addColumn<bool>("active");
        QTest::newRow("window in front") << true;
        QTest::newRow("window behind") << false;
    }
    void transferTickReadableOnSelection()
    {
        QFETCH(bool, active);
        // The tick is what a checked box shows over an unchecked one, on the same selected row.
        select({"K/s/1"});
        QWidget other;
        if (active) {
            m_window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(m_window));
        } else {
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
        }
        const QRect box = list()->visualRect(list()->indexFromItem(row("K/s/1"), 4));
        const QImage checked = list()->viewport()->grab(box).toImage();
        row("K/s/1")->setCheckState(4, Qt::Unchecked);
        const QImage unchecked = list()->viewport()->grab(box).toImage();
        row("K/s/1")->setCheckState(4, Qt::Checked);

        const auto luminance = [](const QColor& c) {
            const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
        };
        int tickPixels = 0;
        double best = 1.0;
        for (int y = 0; y < checked.height(); ++y)
            for (int x = 0; x < checked.width(); ++x) {
                const QColor tick = checked.pixelColor(x, y);
                const QColor ground = unchecked.pixelColor(x, y);
                if (tick == ground)
                    continue;
                ++tickPixels;
                const double a = luminance(tick) + 0.05;
                const double b = luminance(ground) + 0.05;
                best = std::max(best, std::max(a, b) / std::min(a, b));
            }
        QVERIFY2(tickPixels >= 4, qPrintable(QString::number(tickPixels)));
        // At least the contrast asked of a control's graphics.
        QVERIFY2(best >= 4.5, qPrintable(QString::number(best)));
    }

    void rowPainting()
    {
        select({"K/s/1"});
        const QImage shot = list()->viewport()->grab().toImage();
        const auto pixel = [&](const QString& key, int x) {
            const QRect r = list()->visualItemRect(row(key));
            return shot.pixelColor(x, r.center().y());
        };
        // The selection's gradient, beside the indentation too; the style's highlight nowhere.
        const QRect selected = list()->visualItemRect(row("K/s/1"));
        QImage expected(4, selected.height(), QImage::Format_RGB32);
        {
            QPainter g(&expected);
            list()->gradient(g, expected.size());
        }
        const QColor gradientMiddle = expected.pixelColor(1, selected.center().y() - selected.top());
        QCOMPARE(pixel("K/s/1", 1), gradientMiddle);
        QCOMPARE(pixel("K/s/1", list()->header()->sectionPosition(4) + list()->header()->sectionSize(4) - 2),
                 gradientMiddle);
        // Unselected criterion rows grey in every column; category rows and the empty area plain.
        const QColor grey(240, 240, 240);
        QCOMPARE(pixel("K/s/2", 1), grey);
        QCOMPARE(pixel("K/s/2", list()->header()->sectionPosition(2) + 1), grey);
        // Texts: white on the selection, black elsewhere.
        const auto textColours = [&](const QString& key) {
            const QRect r = list()->visualItemRect(row(key));
            int whites = 0, blacks = 0;
            for (int x = r.left(); x < list()->header()->sectionSize(0); ++x)
                for (int y = r.top(); y <= r.bottom(); ++y) {
                    const QColor c = shot.pixelColor(x, y);
                    whites += c == QColor(Qt::white);
                    blacks += c.value() < 40;
                }
            return QPair<int, int>(whites, blacks);
        };
        QVERIFY(textColours("K/s/1").first > 0);
        QCOMPARE(textColours("K/s/1").second, 0);
        QCOMPARE(textColours("K/s/2").first, 0);
        QVERIFY(textColours("K/s/2").second > 0);
        const QColor base = list()->palette().color(QPalette::Base);
        QCOMPARE(pixel("K/s/", 1), base);
        const QRect last = list()->visualItemRect(row("L/u/4"));
        QVERIFY(last.bottom() + 10 < shot.height());
        QCOMPARE(shot.pixelColor(1, last.bottom() + 10), base);
    }
};

QTEST_MAIN(TestRatingTransfer)
#include "tst_ratingtransfer.moc"

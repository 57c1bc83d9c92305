/*
 * Checks the Kopfnoten form window in turn: its fresh template, where a sample of controls sits
 * after scaling, filling from a pupil record, what happens to data with no place, a null record,
 * and MarkRatingBox. init() and cleanup() give each test function and data row a fresh fixture,
 * and the fixture's teardown deletes the window. Controls are looked up by object name and array
 * index through templateControl, which gives null where there is no control. The tests rely on
 * that to check array bounds. marks() reads the state of the rating cells back as sortable
 * strings.
 */
#include "FormFixture.h"
#include "KNFormText.h"
#include "KNRatingBarCanvas.h"
#include "LayoutScale.h"
#include "LegacyText.h"
#include "PrintKopfnotenformularWindow.h"

#include <QLabel>
#include <QSet>
#include <QTest>

namespace {
// The designed rectangle in window coordinates and the look of one template control.
struct Place
{
    // Object name of the control; with index, the key for templateControl.
    QString name;
    // Array index, or -1 for a control outside the arrays, as the rows below pass it.
    int index;
    // Designed rectangle in unscaled units, relative to the window even for controls on a canvas;
    // positions() scales it.
    QRect rect;
    // Expected label text; "<no text>" is what text() returns for a control that is not a QLabel.
    QString text;
    // Rows with -1 (bars, canvases) make positions() stop after geometry and parent, before any
    // label check.
    int size; // 0: the default size
    bool bold;
    bool centred;
    // Object name of the expected parent, looked up without an index.
    QString parent; // the box canvas, or empty for the window
};

// The weight column first, then the five rating columns in rating order. fillFromRecord indexes
// this list by rating, so 1 maps to "KNRating_MM_" and 5 to "KNRating_PP_".
const QStringList kColumnArrays{"KNGewichtCol_", "KNRating_MM_", "KNRating_M_",
                                "KNRating_O_",   "KNRating_P_",  "KNRating_PP_"};

// qobject_cast gives null for a null pointer as well, so a missing control also reads as "<no
// text>" and never as "X".
QString text(const QWidget* control)
{
    const auto* label = qobject_cast<const QLabel*>(control);
    return label ? label->text() : QStringLiteral("<no text>");
}
} // namespace
// Lets QTest data columns hold Place values.
Q_DECLARE_METATYPE(Place)

class FormTemplateTest : public QObject, protected FormFixture
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void freshTemplate();
    void positions_data();
    void positions();
    void fillFromRecord_data();
    void fillFromRecord();
    void fillLeavesOutWhatHasNoPlace();
    void nullRecordOnlyEmptiesTheName();
    void markRatingBox_data();
    void markRatingBox();

private:
    PrintKopfnotenformularWindow* window() { return PrintKopfnotenformularWindow::instance(); }
    // The default index suits controls outside the arrays.
    QWidget* control(const QString& name, int index = PrintKopfnotenformularWindow::kNoIndex)
    {
        return window()->templateControl(name, index);
    }
    // Every rating cell that shows "X", as "array(index)".
    QStringList marks();
    // Null both for a missing control and for one that is not a rating bar.
    KNRatingBarCanvas* bar(const QString& name, int index)
    {
        return qobject_cast<KNRatingBarCanvas*>(control(name, index));
    }
};

void FormTemplateTest::init()
{
    setUp();
}

void FormTemplateTest::cleanup()
{
    tearDown();
}

// Scans boxes 1 to 6, cells 0 to 8 of the five rating columns, skipping the weight column. For
// example, array "KNRating_PP_", box 1, cell 8 gives "KNRating_PP_1(8)".
QStringList FormTemplateTest::marks()
{
    QStringList out;
    for (const QString& array : kColumnArrays.mid(1))
        for (int n = 1; n <= 6; ++n)
            for (int i = 0; i < 9; ++i)
                if (text(control(array + QString::number(n), i)) == QLatin1String("X"))
                    out << QStringLiteral("%1%2(%3)").arg(array).arg(n).arg(i);
    return out;
}

// 438 controls: the arrays' elements numbered from 0 without gaps, everything in its fresh state.
void FormTemplateTest::freshTemplate()
{
    PrintKopfnotenformularWindow* w = window();
    // The count adds up as 37 static texts, the name, 2 main titles, 2 main bars, 6 canvases, 6
    // boxes of (10 texts + 6 columns of 9 cells) and 6 box bars: 37+1+2+2+6+384+6 = 438.
    QCOMPARE(w->findChildren<QWidget*>().size(), 438);
    QSet<QString> arrays;
    for (const QWidget* child : w->findChildren<QWidget*>())
        if (child->property("Index").isValid())
            arrays.insert(child->objectName());
    // 2 main arrays, 7 arrays per box times 6, and the one box-bar array: 2 + 42 + 1 = 45.
    QCOMPARE(arrays.size(), 45);

    QVERIFY(control("StaticText1"));
    QVERIFY(control("StaticText37"));
    QVERIFY(!control("StaticText38"));
    QCOMPARE(text(control("NameStaticText")), QString());
    for (int m = 0; m < 2; ++m) {
        QCOMPARE(text(control("MainCat_StaticText", m)), QStringLiteral("-"));
        QVERIFY(bar("KNRatingBarMain", m));
    }
    QVERIFY(!control("MainCat_StaticText", 2));
    QVERIFY(!control("KNRatingBarMain", 2));

    for (int n = 1; n <= 6; ++n) {
        const QString box = QString::number(n);
        QWidget* canvas = control("Canvas" + box);
        QVERIFY(canvas);
        // Enabled so nothing on it greys, but inert.
        QVERIFY(canvas->isEnabled());
        QCOMPARE(canvas->focusPolicy(), Qt::NoFocus);
        QVERIFY(canvas->testAttribute(Qt::WA_TransparentForMouseEvents));

        // Index 0 is the box title; indexes 1 to 9 are the criterion rows, whose cells are indexed
        // 0 to 8.
        for (int r = 0; r <= 9; ++r) {
            auto* t = qobject_cast<KNFormText*>(control("KNStaticText_" + box, r));
            QVERIFY(t);
            QCOMPARE(t->text(), QStringLiteral("-"));
            QCOMPARE(t->parentWidget(), canvas);
            QVERIFY(t->isEnabled());
        }
        QVERIFY(!control("KNStaticText_" + box, 10));
        for (const QString& array : kColumnArrays) {
            for (int i = 0; i < 9; ++i) {
                QWidget* cell = control(array + box, i);
                QVERIFY(cell);
                QCOMPARE(cell->parentWidget(), canvas);
                // The fresh weight column shows "-"; the fresh rating cells are empty.
                QCOMPARE(text(cell), array == kColumnArrays.first() ? QStringLiteral("-") : QString());
            }
            QVERIFY(!control(array + box, 9));
        }
        // The six box bars share one array, KNRatingBarCanvas1, with index n-1 for box n.
        KNRatingBarCanvas* boxBar = bar("KNRatingBarCanvas1", n - 1);
        QVERIFY(boxBar);
        QCOMPARE(boxBar->parentWidget(), canvas);
        QCOMPARE(boxBar->focusPolicy(), Qt::NoFocus);
    }
    QVERIFY(!control("KNRatingBarCanvas1", 6));

    const QList<KNRatingBarCanvas*> bars = w->findChildren<KNRatingBarCanvas*>();
    // Two main bars plus six box bars.
    QCOMPARE(bars.size(), 8);
    for (const KNRatingBarCanvas* b : bars) {
        QCOMPARE(b->value, 0.0);
        QCOMPARE(b->max, 4);
        QCOMPARE(b->pFontSize, 8);
    }
    QCOMPARE(marks(), QStringList());
}

void FormTemplateTest::positions_data()
{
    QTest::addColumn<Place>("place");
    const auto row = [](const char* tag, const Place& p) { QTest::newRow(tag) << p; };
    // Rectangles are in designed units; only the font size column is scaled separately.
    row("heading", {"StaticText1", -1, {254, 8, 163, 20}, "Beurteilungsbogen für:", 0, true, false, ""});
    row("name", {"NameStaticText", -1, {418, 8, 272, 20}, "", 0, true, false, ""});
    row("main category 1", {"MainCat_StaticText", 0, {25, 32, 139, 18}, "-", 11, false, false, ""});
    row("main category 2", {"MainCat_StaticText", 1, {423, 32, 136, 18}, "-", 11, false, false, ""});
    row("main bar 2", {"KNRatingBarMain", 1, {546, 36, 212, 16}, "<no text>", -1, false, false, ""});
    row("canvas 6", {"Canvas6", -1, {418, 370, 342, 152}, "", -1, false, false, ""});
    row("box 1 title", {"KNStaticText_1", 0, {25, 55, 120, 11}, "-", 9, true, false, "Canvas1"});
    row("box 3 title", {"KNStaticText_3", 0, {25, 374, 120, 11}, "-", 9, true, false, "Canvas3"});
    row("box 5 title", {"KNStaticText_5", 0, {423, 215, 120, 11}, "-", 9, true, false, "Canvas5"});
    row("box 1 row 1 text", {"KNStaticText_1", 1, {29, 70, 240, 11}, "-", 9, false, false, "Canvas1"});
    row("box 4 row 9 text", {"KNStaticText_4", 9, {427, 191, 240, 11}, "-", 9, false, false, "Canvas4"});
    row("box 2 row 7 text", {"KNStaticText_2", 7, {29, 320, 240, 11}, "-", 9, false, false, "Canvas2"});
    row("box 2 row 8 text", {"KNStaticText_2", 8, {29, 336, 240, 11}, "-", 9, false, false, "Canvas2"});
    row("box 1 header G", {"StaticText2", -1, {273, 55, 12, 14}, "G", 10, true, true, "Canvas1"});
    row("box 1 header middle", {"StaticText5", -1, {317, 55, 12, 14}, "•", 9, true, true, "Canvas1"});
    row("box 6 header ++", {"StaticText37", -1, {745, 372, 12, 14}, "++", 9, true, true, "Canvas6"});
    row("box 3 weight row 9", {"KNGewichtCol_3", 8, {273, 507, 12, 14}, "-", 10, false, true, "Canvas3"});
    row("box 1 ++ row 9", {"KNRating_PP_1", 8, {347, 190, 12, 14}, "", 10, true, true, "Canvas1"});
    row("box 5 -- row 2", {"KNRating_MM_5", 1, {686, 244, 12, 14}, "", 10, true, true, "Canvas5"});
    // The layout puts this cell one unit lower than its neighbour; the row pins that offset.
    row("box 5 - row 2, one lower", {"KNRating_M_5", 1, {700, 245, 12, 14}, "", 10, true, true, "Canvas5"});
    row("box 5 ++ row 3", {"KNRating_PP_5", 2, {745, 259, 12, 14}, "", 10, true, true, "Canvas5"});
    row("box 6 -- row 1", {"KNRating_MM_6", 0, {686, 387, 12, 14}, "", 10, true, true, "Canvas6"});
    row("box 6 + row 1, one lower", {"KNRating_P_6", 0, {730, 388, 12, 14}, "", 10, true, true, "Canvas6"});
    row("box 6 + row 2", {"KNRating_P_6", 1, {730, 402, 12, 14}, "", 10, true, true, "Canvas6"});
    row("box 5 bar", {"KNRatingBarCanvas1", 4, {537, 215, 128, 12}, "<no text>", -1, false, false, "Canvas5"});
}

// A sample of controls where the layout's tables put them, scaled like the window.
void FormTemplateTest::positions()
{
    QFETCH(Place, place);
    PrintKopfnotenformularWindow* w = window();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // Positions and sizes are compared after the same scaling the window applies, so the table
    // stays in designed units.
    const double factor = layoutscale::factorFor(w);
    const auto s = [factor](int points) { return layoutscale::scaled(points, factor); };

    QWidget* c = control(place.name, place.index);
    QVERIFY(c);
    // mapTo the window, so children of a canvas are checked in window coordinates like their table
    // rectangles.
    QCOMPARE(c->mapTo(w, QPoint(0, 0)), QPoint(s(place.rect.x()), s(place.rect.y())));
    QCOMPARE(c->size(), QSize(s(place.rect.width()), s(place.rect.height())));
    QCOMPARE(c->parentWidget(), place.parent.isEmpty() ? static_cast<QWidget*>(w) : control(place.parent));
    // Non-label controls stop here; the label cast below would be null for them.
    if (place.size < 0)
        return;
    QCOMPARE(text(c), place.text);
    const auto* label = qobject_cast<QLabel*>(c);
    QCOMPARE(label->font().bold(), place.bold);
    QCOMPARE(label->alignment() & Qt::AlignHorizontal_Mask, place.centred ? Qt::AlignHCenter : Qt::AlignLeft);
    QCOMPARE(label->textFormat(), Qt::PlainText);
    // Size 0 expects the application default font; any other size is scaled and compared as
    // pixels.
    QCOMPARE(QFontInfo(label->font()).pixelSize(),
             place.size > 0 ? s(place.size) : QFontInfo(QApplication::font()).pixelSize());
}

void FormTemplateTest::fillFromRecord_data()
{
    QTest::addColumn<bool>("withData");
    QTest::newRow("with data") << true;
    QTest::newRow("without data") << false;
}

// The sample library: two main categories of three sub-categories each fill all six boxes.
void FormTemplateTest::fillFromRecord()
{
    // Without data the name stays empty and the bars stay at 0, but the texts, weights and marks
    // are still expected, as the checks below show.
    QFETCH(bool, withData);
    useSample();
    m_record->vorname = QStringLiteral("Anna");
    m_record->name = QStringLiteral("Berg");
    // rateAll cycles ratings 0 to 5, so some criteria stay unrated and get no mark.
    rateAll();
    // One weight that is not whole, on the first criterion: row 1 of box 1.
    for (int i = 0; i < m_record->rowCount(); ++i) {
        const Schueler::KNRow row = m_record->row(i);
        if (!row.sgn.isEmpty()) {
            // Only the first criterion gets 2.5; the check further down reads it back as "2.5" in
            // cell 0 of box 1.
            m_record->setGewicht(row.mainCat, row.subCat, row.sgn, 2.5);
            break;
        }
    }
    QStringList expectedMarks;
    // The fill sets every bar it reaches back to four segments.
    for (KNRatingBarCanvas* b : window()->findChildren<KNRatingBarCanvas*>())
        b->setMax(3);

    window()->FillForm_depreciated(m_record.get(), withData);

    QCOMPARE(text(control("NameStaticText")), withData ? QStringLiteral("Anna Berg") : QString());
    const QStringList mainCats = m_app->GetKopfnotenMainCats().split(legacy::EndOfLine());
    QCOMPARE(mainCats.size(), 2);
    int rated = 0;
    for (int i = 1; i <= 2; ++i) {
        const QString& mainCat = mainCats[i - 1];
        QCOMPARE(text(control("MainCat_StaticText", i - 1)), mainCat);
        QCOMPARE(bar("KNRatingBarMain", i - 1)->max, 4);
        QCOMPARE(bar("KNRatingBarMain", i - 1)->value, withData ? m_record->getRating(mainCat, {}, {}) : 0.0);
        const QStringList subCats = m_app->GetKopfnotenSubCats(mainCat).split(legacy::EndOfLine());
        QCOMPARE(subCats.size(), 3);
        for (int j = 1; j <= 3; ++j) {
            // Three boxes per main category, so main 2, sub 1 gives box (2-1)*3+1 = 4.
            const int n = (i - 1) * 3 + j;
            const QString box = QString::number(n);
            const QString& subCat = subCats[j - 1];
            QCOMPARE(text(control("KNStaticText_" + box, 0)), subCat);
            KNRatingBarCanvas* boxBar = bar("KNRatingBarCanvas1", n - 1);
            QCOMPARE(boxBar->max, 4);
            QCOMPARE(boxBar->value, withData ? m_record->getRating(mainCat, subCat, {}) : 0.0);
            if (withData)
                QVERIFY(boxBar->value > 0);
            const QStringList sgns = m_record->getSGNs2Cat(mainCat, subCat).split(u'|');
            // Fewer than 9 criteria per sub-category, so the loop below also sees rows the fill
            // must leave at "-".
            QVERIFY(sgns.size() >= 2 && sgns.size() < 9);
            for (int r = 1; r <= 9; ++r) {
                const bool filled = r <= sgns.size();
                const QString sgn = filled ? sgns[r - 1] : QString();
                QCOMPARE(text(control("KNStaticText_" + box, r)),
                         filled ? m_record->getSatz2SGN(sgn) : QStringLiteral("-"));
                QCOMPARE(text(control("KNGewichtCol_" + box, r - 1)),
                         filled ? legacy::Str(m_record->getGewicht(mainCat, subCat, sgn)) : QStringLiteral("-"));
                // Rating r maps to kColumnArrays[r] and row r to cell r-1, which is the format
                // marks() produces.
                const int rating = filled ? int(m_record->getRating(mainCat, subCat, sgn)) : 0;
                if (rating > 0) {
                    expectedMarks << QStringLiteral("%1%2(%3)").arg(kColumnArrays[rating]).arg(n).arg(r - 1);
                    ++rated;
                }
            }
        }
    }
    QCOMPARE(text(control("KNGewichtCol_1", 0)), QStringLiteral("2.5"));
    // Guards against the marks comparison passing on two empty lists.
    QVERIFY(rated > 5);
    expectedMarks.sort();
    QStringList shown = marks();
    shown.sort();
    QCOMPARE(shown, expectedMarks);
}

// A tenth criterion, a fourth sub-category and a third main category have no place: nothing of
// them is written, and the rest fills as usual.
void FormTemplateTest::fillLeavesOutWhatHasNoPlace()
{
    // Main category A gets four sub-categories (d is the fourth) and sub-category a gets ten
    // criteria; C is a third main category.
    QList<CriterionRecord> records;
    for (int i = 1; i <= 10; ++i)
        records.append({"A", "a", i, QStringLiteral("Kriterium%1").arg(i)});
    records << CriterionRecord{"A", "b", 11, "Bee"} << CriterionRecord{"A", "c", 12, "Zeh"}
            << CriterionRecord{"A", "d", 13, "Dee"} << CriterionRecord{"B", "e", 14, "Eh"}
            << CriterionRecord{"C", "f", 15, "Eff"};
    const QString path = m_dir->filePath(QStringLiteral("fixture.vqd"));
    QVERIFY(criterionDatabase(path, records) != nullptr);
    openLibrary(path);
    const QList<QStringList> rated{
        {"A", "a", "9"}, {"A", "a", "10"}, {"A", "d", "13"}, {"B", "e", "14"}, {"C", "f", "15"}};
    for (const QStringList& key : rated)
        m_record->setRating(key[0], key[1], key[2], 5);
    // The record holds the tenth rating, so its absence from the form comes from the fill alone.
    QCOMPARE(m_record->getRating("A", "a", "10"), 5.0);

    window()->FillForm_depreciated(m_record.get(), true);

    QCOMPARE(text(control("MainCat_StaticText", 0)), QStringLiteral("A"));
    QCOMPARE(text(control("MainCat_StaticText", 1)), QStringLiteral("B"));
    QCOMPARE(text(control("KNStaticText_1", 9)), QStringLiteral("Kriterium9"));
    QCOMPARE(text(control("KNStaticText_3", 0)), QStringLiteral("c"));
    // Box 4 holds the first sub-category of the second main category.
    QCOMPARE(text(control("KNStaticText_4", 0)), QStringLiteral("e"));
    QCOMPARE(text(control("KNStaticText_4", 1)), QStringLiteral("Eh"));
    // B has one sub-category only, so box 5 keeps its fresh title.
    QCOMPARE(text(control("KNStaticText_5", 0)), QStringLiteral("-"));
    QStringList shown = marks();
    shown.sort();
    QCOMPARE(shown, QStringList({"KNRating_PP_1(8)", "KNRating_PP_4(0)"}));
    for (const QLabel* label : window()->findChildren<QLabel*>()) {
        QVERIFY2(!label->text().contains(QLatin1String("Kriterium10")), qPrintable(label->objectName()));
        // Compares whole label texts, so "d" or "C" only counts as written if a label shows
        // exactly that text.
        for (const char* absent : {"Dee", "d", "Eff", "f", "C"})
            QVERIFY2(label->text() != QLatin1String(absent), qPrintable(label->objectName()));
    }
}

void FormTemplateTest::nullRecordOnlyEmptiesTheName()
{
    const QString path = m_dir->filePath(QStringLiteral("fixture.vqd"));
    QVERIFY(criterionDatabase(path, namedFixture(QStringLiteral("rule"))) != nullptr);
    openLibrary(path);
    m_record->vorname = QStringLiteral("Anna");
    // Rating 4 falls in the + column, at cell 0 of box 1, as the final check expects.
    m_record->setRating(QStringLiteral("K"), QStringLiteral("s"), QStringLiteral("1"), 4);
    window()->FillForm_depreciated(m_record.get(), true);
    // The first name, a space and the empty surname.
    QCOMPARE(text(control("NameStaticText")), QStringLiteral("Anna "));

    // Without data the name stays; with no record it goes, and nothing else changes.
    window()->FillForm_depreciated(m_record.get(), false);
    QCOMPARE(text(control("NameStaticText")), QStringLiteral("Anna "));
    QStringList before;
    for (const QLabel* label : window()->findChildren<QLabel*>())
        before << label->text();
    window()->FillForm_depreciated(nullptr, true);
    QCOMPARE(text(control("NameStaticText")), QString());
    QStringList after;
    for (const QLabel* label : window()->findChildren<QLabel*>())
        after << (label->objectName() == QLatin1String("NameStaticText") ? QStringLiteral("Anna ") : label->text());
    QCOMPARE(after, before);
    QCOMPARE(marks(), QStringList({"KNRating_P_1(0)"}));
}

void FormTemplateTest::markRatingBox_data()
{
    // Main 2, sub 2 is box (2-1)*3+2 = 5; row 2 is cell index 1; rating 5 is the ++ column.
    QTest::addColumn<QList<int>>("args"); // main position, sub position, row, rating
    QTest::addColumn<QString>("mark");    // the one cell marked, or empty for none
    QTest::newRow("box 5 row 2 ++") << QList<int>{2, 2, 2, 5} << "KNRating_PP_5(1)";
    QTest::newRow("box 6 row 9 --") << QList<int>{2, 3, 9, 1} << "KNRating_MM_6(8)";
    QTest::newRow("box 1 row 1 middle") << QList<int>{1, 1, 1, 3} << "KNRating_O_1(0)";
    QTest::newRow("box 3 row 4 -") << QList<int>{1, 3, 4, 2} << "KNRating_M_3(3)";
    // Ratings outside 1 to 5, a main position above 2, a sub position outside 1 to 3 and rows
    // outside 1 to 9 all mark nothing.
    QTest::newRow("unrated") << QList<int>{1, 1, 1, 0} << "";
    QTest::newRow("rating 6") << QList<int>{1, 1, 1, 6} << "";
    QTest::newRow("third main category") << QList<int>{3, 1, 1, 1} << "";
    QTest::newRow("fourth sub-category") << QList<int>{1, 4, 1, 1} << "";
    QTest::newRow("sub position 0") << QList<int>{2, 0, 1, 1} << "";
    QTest::newRow("tenth row") << QList<int>{1, 1, 10, 1} << "";
    QTest::newRow("row 0") << QList<int>{1, 1, 0, 1} << "";
}

void FormTemplateTest::markRatingBox()
{
    QFETCH(QList<int>, args);
    QFETCH(QString, mark);
    window()->MarkRatingBox(args[0], args[1], args[2], args[3]);
    QCOMPARE(marks(), mark.isEmpty() ? QStringList() : QStringList{mark});
    // Another mark in the same row leaves the first one standing.
    if (!mark.isEmpty()) {
        // The second rating always differs from the first (2 after a 1, otherwise 1), so two marks
        // show that MarkRatingBox does not clear the row.
        window()->MarkRatingBox(args[0], args[1], args[2], args[3] == 1 ? 2 : 1);
        QCOMPARE(marks().size(), 2);
        QVERIFY(marks().contains(mark));
    }
}

QTEST_MAIN(FormTemplateTest)
#include "tst_formtemplate.moc"

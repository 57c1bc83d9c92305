// A library whose header is sound but whose sentence pages are damaged, opened as at a start on a
// netbook screen (1024 x 600), once at 100 % and once at 135 % (QT_SCALE_FACTOR): the sentence list
// shows the read-failure notice whole, over as many lines as it needs, and the notice names the file
// and what to do; in a window too short for it the list scrolls through it line by line.
#include "DamagedLibrary.h"
#include "KVListBox.h"
#include "PaintRecording.h"
#include "PreferencesClass.h"
#include "SentenceWindowTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QMap>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>
#include <QWheelEvent>

namespace {
const QString kUnread = QStringLiteral("*** Die Datenbank mit den Formulierungshilfen konnte nicht gelesen werden! ");

// How the list is made too short for the notice.
enum ShortList {
    MinimumSize,  // the window at its minimum size
    LineShort,    // the window as opened but a line short of the notice
    ListNarrowed, // the window as opened, the list narrowed until the notice runs over pages
};

QString rectText(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}
} // namespace

class SentenceWindowNoticeScreenTest : public SentenceWindowTestBase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void damagedLibraryNoticeIsShownWhole_data();
    void damagedLibraryNoticeIsShownWhole();
    void damagedLibraryNoticeScrollsInShortWindow_data();
    void damagedLibraryNoticeScrollsInShortWindow();

private:
    QString path() const { return m_dir->filePath(QStringLiteral("beschaedigt.vqd")); }
};

void SentenceWindowNoticeScreenTest::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(startApp(Bridge::None));
    m_app->pPrefs->SetLastClass(3);
    // Sentences of class 3 over many pages, the last of them garbage.
    QVERIFY(makeDamagedLibrary(
        path(), QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                               "INSERT INTO Saetze (Oberkategorie, Kategorie, Subkategorie, Note, Startklasse, "
                               "Endklasse, Nr, Sentences, DuSentences) SELECT 'Arbeitsverhalten', 'Mitarbeit', "
                               "'Beteiligung', 1, 1, 4, i, printf('Satz %04d: %s', i, hex(zeroblob(40))), '' FROM n")));

    // Opened as at a start: the file opens, its first read fails.
    QVERIFY(m_app->OpenSentenceDBwithName(path()));
    QVERIFY(m_services->shown.isEmpty());
    QVERIFY(openWindow(Wait::Exposed));
}

void SentenceWindowNoticeScreenTest::cleanupTestCase()
{
    stopApp();
}

void SentenceWindowNoticeScreenTest::damagedLibraryNoticeIsShownWhole_data()
{
    QTest::addColumn<int>("widthPercent"); // of the list's width as it opened
    QTest::newRow("as opened") << 100;
    QTest::newRow("list narrowed") << 50;
    QTest::newRow("list widened again") << 100;
}

// The notice is the list's one row: it is as tall as its wrapped lines, every line is painted whole
// inside the row and the row inside the list, and it says which file to replace and where. It wraps
// anew when the list's width changes.
void SentenceWindowNoticeScreenTest::damagedLibraryNoticeIsShownWhole()
{
    QFETCH(int, widthPercent);
    auto* list = control<KVListBox>("SentenceListBox");
    static const QSize opened = list->size();
    list->resize(opened.width() * widthPercent / 100, opened.height());
    QCOMPARE(list->count(), 1);
    const QString notice = list->item(0)->text();
    QVERIFY2(notice.startsWith(kUnread), qPrintable(notice));
    QVERIFY2(notice.contains(QStringLiteral("beschädigt")), qPrintable(notice));
    QVERIFY2(notice.contains(QDir::toNativeSeparators(path())), qPrintable(notice));
    QVERIFY2(notice.contains(QStringLiteral("Voreinstellungen")), qPrintable(notice));

    QWidget* viewport = list->viewport();
    const QRect row = list->visualItemRect(list->item(0));
    QVERIFY2(viewport->rect().contains(row),
             qPrintable(rectText(row) + QStringLiteral(" outside ") + rectText(viewport->rect())));
    // The list lies inside the window.
    const QRect inWindow(viewport->mapTo(window(), QPoint()), viewport->size());
    QVERIFY2(window()->rect().contains(inWindow),
             qPrintable(rectText(inWindow) + QStringLiteral(" outside ") + rectText(window()->rect())));

    const Painting painted = recordPainting(viewport);
    QStringList lines;
    for (const PaintedText& text : painted.texts) {
        if (text.text.trimmed().isEmpty())
            continue;
        lines << text.text;
        QVERIFY2(!text.text.contains(QChar(0x2026)), qPrintable(text.text));
        QVERIFY2(row.contains(text.box),
                 qPrintable(text.text + u' ' + rectText(text.box) + QStringLiteral(" outside ") + rectText(row)));
    }
    QVERIFY2(lines.size() > 1, qPrintable(lines.join(u'|')));
    // The painted lines, put together, are the whole notice.
    QString whole;
    for (const QString& line : std::as_const(lines))
        whole += line;
    QCOMPARE(whole.simplified().remove(u' '), QString(notice).remove(u' '));
}

void SentenceWindowNoticeScreenTest::damagedLibraryNoticeScrollsInShortWindow_data()
{
    QTest::addColumn<int>("shortList"); // a ShortList
    QTest::addColumn<bool>("wheel");    // read by turning the wheel, else by clicking the scroll bar's arrow
    QTest::addColumn<int>("key");       // else read by this key pressed on the clicked notice
    const std::pair<Qt::Key, const char*> keys[] = {
        {Qt::Key_Down, "Down"}, {Qt::Key_PageDown, "Page Down"}, {Qt::Key_End, "End"},
        {Qt::Key_Up, "Up"},     {Qt::Key_PageUp, "Page Up"},     {Qt::Key_Home, "Home"},
    };
    const std::pair<ShortList, const char*> sizes[] = {
        {MinimumSize, "minimum size"}, {LineShort, "a line short of the notice"}, {ListNarrowed, "list narrowed"}};
    for (const auto& [shortList, size] : sizes) {
        for (const bool wheel : {false, true})
            QTest::addRow("%s, %s", size, wheel ? "wheel" : "arrow") << int(shortList) << wheel << 0;
        for (const auto& [key, name] : keys)
            QTest::addRow("%s, %s key", size, name) << int(shortList) << false << int(key);
    }
}

// The list made shorter than the notice: a scroll bar comes, and the notice is read from the top
// by its arrow, by the wheel or by the keys that go down, and from the end by those that go back up,
// every line whole inside the list at one stop or another. End and Home go there at once.
void SentenceWindowNoticeScreenTest::damagedLibraryNoticeScrollsInShortWindow()
{
    QFETCH(int, shortList);
    QFETCH(bool, wheel);
    QFETCH(int, key);
    const bool upward = key == Qt::Key_Up || key == Qt::Key_PageUp || key == Qt::Key_Home;
    const bool jump = key == Qt::Key_End || key == Qt::Key_Home;
    const bool page = wheel || key == Qt::Key_PageDown || key == Qt::Key_PageUp;
    auto* list = control<KVListBox>("SentenceListBox");
    QWidget* viewport = list->viewport();
    QScrollBar* bar = list->verticalScrollBar();
    const int lineHeight = list->fontMetrics().lineSpacing();
    static const QSize opened = window()->size();
    static const QSize listOpened = list->size();
    const auto back = qScopeGuard([this, list] {
        window()->resize(opened);
        list->resize(listOpened);
    });
    window()->resize(opened);
    QTRY_COMPARE(window()->size(), opened);
    QTRY_COMPARE(list->visualItemRect(list->item(0)).width(), viewport->width());
    // The list follows the window's height, so the window shortened by the notice's overhang and a
    // line leaves the list a line short of it.
    const int overhang = list->visualItemRect(list->item(0)).height() - viewport->height();
    const QSize size = shortList == MinimumSize ? window()->minimumSize()
                       : shortList == LineShort ? QSize(opened.width(), opened.height() + overhang - lineHeight)
                                                : opened;
    window()->resize(size);
    QTRY_COMPARE(window()->size(), size);
    // A fifth of its width wraps the notice over more lines than two pages of the list hold.
    if (shortList == ListNarrowed)
        list->resize(listOpened.width() / 5, listOpened.height());
    QCOMPARE(list->count(), 1);
    const QString notice = list->item(0)->text();
    QTRY_COMPARE(list->visualItemRect(list->item(0)).width(), viewport->width());
    QCoreApplication::processEvents();
    const QRect row = list->visualItemRect(list->item(0));
    QVERIFY2(row.height() > viewport->height(),
             qPrintable(rectText(row) + QStringLiteral(" fits ") + rectText(viewport->rect())));
    QVERIFY(bar->isVisible());

    // The lines painted whole inside the list at each stop, from the start until it goes no further, by
    // where they stand in the notice: a narrow notice repeats short lines ("den").
    QMap<int, QString> lines;
    bar->setValue(upward ? bar->maximum() : bar->minimum());
    const int start = bar->value();
    // The keys go to the notice the teacher clicked.
    if (key)
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, viewport->rect().center());
    QCOMPARE(bar->value(), start);
    int stops = 0;
    for (; stops < 1000; ++stops) {
        const Painting painted = recordPainting(viewport);
        for (const PaintedText& text : painted.texts)
            if (!text.text.trimmed().isEmpty() && viewport->rect().contains(text.box))
                lines.insert(text.box.top() + bar->value(), text.text);
        const int before = bar->value();
        const int left = upward ? before - bar->minimum() : bar->maximum() - before;
        if (key) {
            QTest::keyClick(list, Qt::Key(key));
        } else if (wheel) {
            const QPointF at = QRectF(viewport->rect()).center();
            QWheelEvent notch(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &notch);
        } else {
            bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        }
        if (bar->value() == before)
            break;
        const int step = std::abs(bar->value() - before);
        if (!page && !jump)
            QVERIFY2(step <= lineHeight, qPrintable(QStringLiteral("a line step of %1 px").arg(step)));
        // A page key goes a page of the scroll bar, or to the end when less is left.
        if (key && page)
            QCOMPARE(step, std::min(bar->pageStep(), left));
    }
    QCOMPARE(bar->value(), upward ? bar->minimum() : bar->maximum());
    if (jump) {
        QCOMPARE(stops, 1);
        return;
    }
    QString whole;
    for (const QString& line : std::as_const(lines))
        whole += line;
    QCOMPARE(whole.simplified().remove(u' '), QString(notice).remove(u' '));
}

QTEST_MAIN(SentenceWindowNoticeScreenTest)
#include "tst_sentencewindow_noticescreen.moc"

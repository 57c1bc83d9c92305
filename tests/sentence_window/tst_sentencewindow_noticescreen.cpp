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
#include <QScopeGuard>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>
#include <QWheelEvent>

namespace {
const QString kUnread = QStringLiteral("*** Die Datenbank mit den Formulierungshilfen konnte nicht gelesen werden! ");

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
    QTest::addColumn<bool>("minimum"); // the window's minimum size, else as opened but a line too short
    QTest::addColumn<bool>("wheel");   // read by turning the wheel, else by clicking the scroll bar's arrow
    for (const bool minimum : {true, false})
        for (const bool wheel : {false, true})
            QTest::addRow("%s, %s", minimum ? "minimum size" : "a line short of the notice", wheel ? "wheel" : "arrow")
                << minimum << wheel;
}

// The window made shorter than the notice: a scroll bar comes, and the notice is read from the top
// by its arrow or by the wheel, every line whole inside the list at one stop or another.
void SentenceWindowNoticeScreenTest::damagedLibraryNoticeScrollsInShortWindow()
{
    QFETCH(bool, minimum);
    QFETCH(bool, wheel);
    auto* list = control<KVListBox>("SentenceListBox");
    QWidget* viewport = list->viewport();
    QScrollBar* bar = list->verticalScrollBar();
    const int lineHeight = list->fontMetrics().lineSpacing();
    static const QSize opened = window()->size();
    const auto back = qScopeGuard([this] { window()->resize(opened); });
    window()->resize(opened);
    QTRY_COMPARE(window()->size(), opened);
    QTRY_COMPARE(list->visualItemRect(list->item(0)).width(), viewport->width());
    // The list follows the window's height, so the window shortened by the notice's overhang and a
    // line leaves the list a line short of it.
    const int overhang = list->visualItemRect(list->item(0)).height() - viewport->height();
    const QSize size =
        minimum ? window()->minimumSize() : QSize(opened.width(), opened.height() + overhang - lineHeight);
    window()->resize(size);
    QTRY_COMPARE(window()->size(), size);
    QCOMPARE(list->count(), 1);
    const QString notice = list->item(0)->text();
    QTRY_COMPARE(list->visualItemRect(list->item(0)).width(), viewport->width());
    QCoreApplication::processEvents();
    const QRect row = list->visualItemRect(list->item(0));
    QVERIFY2(row.height() > viewport->height(),
             qPrintable(rectText(row) + QStringLiteral(" fits ") + rectText(viewport->rect())));
    QVERIFY(bar->isVisible());

    // The lines painted whole inside the list at each stop, from the top until it goes no further.
    QStringList lines;
    bar->setValue(bar->minimum());
    for (int stop = 0; stop < 1000; ++stop) {
        const Painting painted = recordPainting(viewport);
        for (const PaintedText& text : painted.texts)
            if (!text.text.trimmed().isEmpty() && viewport->rect().contains(text.box) && !lines.contains(text.text))
                lines << text.text;
        const int before = bar->value();
        if (wheel) {
            const QPointF at = QRectF(viewport->rect()).center();
            QWheelEvent notch(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &notch);
        } else {
            bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        }
        if (bar->value() == before)
            break;
        if (!wheel)
            QVERIFY2(bar->value() - before <= lineHeight,
                     qPrintable(QStringLiteral("an arrow step of %1 px").arg(bar->value() - before)));
    }
    QCOMPARE(bar->value(), bar->maximum());
    QString whole;
    for (const QString& line : std::as_const(lines))
        whole += line;
    QCOMPARE(whole.simplified().remove(u' '), QString(notice).remove(u' '));
}

QTEST_MAIN(SentenceWindowNoticeScreenTest)
#include "tst_sentencewindow_noticescreen.moc"

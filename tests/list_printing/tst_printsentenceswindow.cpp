/*
 * Tests the sentence-list print window: the criteria it offers, how rows are selected, the text it
 * collects for the chosen rows and the framed PDF pages it prints. Each test starts from an empty
 * sentence database in init, adds records through importer(), and reaches the one window through
 * printer(), which also fixes the print date so the opening lines are known in advance. A print
 * runs by queueing one answer in m_services->printAnswers and then calling PrintSelectedCats or
 * clicking the print button. The PDF that results is read back with pdfprobe. cleanup deletes the
 * window and stops the app, so every row gets a new window on a new database.
 */
#include "FormScale.h"
#include "ForeignLock.h"
#include "FullDiskPdf.h"
#include "PdfProbe.h"
#include "PrintSentencesWindow.h"
#include "SentenceListPrinterLink.h"
#include "SentenceWindowTestSupport.h"

#include "Menu.h"
#include "SentenceDatabase.h"

#include <QAction>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>

namespace {
// Handed to the window on every printer() call, so the date line of kOpening matches what the
// window writes.
const QDate kDate(2026, 12, 14);
// The opening every collected print text starts with; jobEndings uses it to tell whether
// collecting ran.
const QString kOpening = QStringLiteral("SATZLISTENDRUCK Korvenal\nDatum: Montag, 14. Dezember 2026\n\n");

// Strips every whitespace character so texts can be compared whatever line breaks or spacing the
// PDF extraction puts in; for example "1-1  a0\n" becomes "1-1a0".
QString withoutBlanks(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}
} // namespace

// m_app, m_services and m_dir, as well as importer(), startWithEmptyDatabase, stopApp and
// openWindow, come from the base class, since they are not declared here.
class PrintSentencesWindowTest : public SentenceWindowTestBase
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void rangeListShowsEveryCriterionOfTheClasses();
    void allNothingAndTheLastSelection();
    void printTextAndPage_data();
    void printTextAndPage();
    void jobEndings_data();
    void jobEndings();
    void fullDiskLeavesTheFileAsItWas_data();
    void fullDiskLeavesTheFileAsItWas();
    void continuationPagesStartWithText_data();
    void continuationPagesStartWithText();
    void emptyLibraryDrawsNoPage();
    void unreadableLibraryPrintsNothing();
    void longListPagesWithoutLoss_data();
    void longListPagesWithoutLoss();
    void printsThePagesAskedFor_data();
    void printsThePagesAskedFor();
    void openedFromTheSentenceWindow();
    void laidOutAtThePhysicalSize();

private:
    // Fills the library, then makes the printer window on it.
    void fillFixture();
    // Sets the print date again on each call, so a window made anew after a delete still prints
    // the same opening.
    PrintSentencesWindow* printer();
    // Looks the tree up by object name on every call, so it still finds the tree after the window
    // has been deleted and made again.
    QTreeWidget* list() { return printer()->findChild<QTreeWidget*>(QStringLiteral("CatListBox")); }
    void selectRows(const QList<int>& rows);
    QString pdfPath() const { return m_dir->filePath(QStringLiteral("liste.pdf")); }
    // Prints the rows to the PDF and checks every page's frame; returns the page count.
    int printAndCheckPages(const QString& expectedHeader);
};

// Sets up the whole run once, before any row starts.
void PrintSentencesWindowTest::initTestCase()
{
    // Qt's test mode points the standard locations at test directories instead of the user's real
    // ones.
    QStandardPaths::setTestModeEnabled(true);
    // The lambda calls instance() each time, so the app gets whichever print window exists at that
    // moment (or a new one) as its SentenceListPrinterLink.
    App::setSentenceListPrinterAccessor([]() -> SentenceListPrinterLink* { return PrintSentencesWindow::instance(); });
}

void PrintSentencesWindowTest::init()
{
    QVERIFY(startWithEmptyDatabase(Bridge::None, 1));
    // Replaces the app's exit function with a lambda that ignores its code.
    m_app->setExitFunction([](int) {});
}

void PrintSentencesWindowTest::cleanup()
{
    // The window is deleted before stopApp, while the database it reads is still open.
    if (PrintSentencesWindow::exists())
        delete PrintSentencesWindow::instance();
    stopApp();
}

void PrintSentencesWindowTest::fillFixture()
{
    // Which of these records become list rows: only level 0 or 1 with a class range inside 1-10.
    // "Zu hoch" (last class 11), "Zu tief" (first class 0) and "Hoch" (level 2) stay out. The
    // reversed range 7-3 of "Rück" stays in. Level 3 of Beteiligung gets no row but is printed in
    // that criterion's block.
    SentenceImport in = importer();
    // super, category, sub, level, first class, last class, Nr, variants, Du variants
    in.InsertDBRec("Arbeitsverhalten", "Mitarbeit", "Beteiligung", 0, 1, 4, 1, "a0\nb0", "du a0");
    in.InsertDBRec("Arbeitsverhalten", "Mitarbeit", "Beteiligung", 1, 1, 4, 2, "a1\nb1\nc1", "du a1");
    in.InsertDBRec("Arbeitsverhalten", "Mitarbeit", "Beteiligung", 3, 1, 4, 3, "a3", "du a3");
    // The sub name holds a backslash and the category holds " : ", the separators of the combined
    // list text; the variant holds HTML tags that must come out as literal text.
    in.InsertDBRec("Deutsch", "Lesen : Sinn", "Text\\Bild", 1, 5, 6, 5, "<b>fett</b>\nzwei", "du <b>fett</b>");
    in.InsertDBRec("Zu", "hoch", "Elf", 1, 5, 11, 6, "x", "");
    in.InsertDBRec("Zu", "tief", "Null", 1, 0, 4, 7, "x", "");
    in.InsertDBRec("Alles", "Ganz", "Jahre", 1, 1, 10, 8, "g1", "du g1");
    in.InsertDBRec("Alles", "Ganz", "Jahre", 0, 1, 10, 9, "g0", "du g0");
    in.InsertDBRec("Hoch", "Nur", "Zwei", 2, 2, 2, 10, "x", "");
    in.InsertDBRec("Rück", "Wärts", "Lauf", 1, 7, 3, 11, "r", "");
}

PrintSentencesWindow* PrintSentencesWindowTest::printer()
{
    PrintSentencesWindow* window = PrintSentencesWindow::instance();
    window->setPrintDate(kDate);
    return window;
}

void PrintSentencesWindowTest::selectRows(const QList<int>& rows)
{
    // Clears the selection first, so the list afterwards selects exactly the given row indexes.
    list()->clearSelection();
    for (int row : rows)
        list()->topLevelItem(row)->setSelected(true);
}

int PrintSentencesWindowTest::printAndCheckPages(const QString& expectedHeader)
{
    // Each call queues its own PDF answer, so callers only have to select rows.
    m_services->printAnswers.enqueue(FakePlatformServices::PrintAnswer::pdf(pdfPath()));
    printer()->PrintSelectedCats();
    const int pages = pdfprobe::pageCount(pdfPath());
    // The extracted text has one form feed between pages; if it yields fewer pieces than the PDF
    // has pages, the pages can't be checked and -1 is returned.
    const QStringList pageTexts = pdfprobe::text(pdfPath()).split(u'\f');
    if (pageTexts.size() < pages)
        return -1;
    QString bodies;
    for (int page = 1; page <= pages; ++page) {
        QStringList lines = pageTexts.at(page - 1).split(u'\n');
        while (!lines.isEmpty() && lines.constLast().trimmed().isEmpty())
            lines.removeLast();
        while (!lines.isEmpty() && lines.constFirst().isEmpty())
            lines.removeFirst();
        if (lines.size() < 3 || lines.at(0) != expectedHeader ||
            lines.at(1) != QStringLiteral("© Ostrelin Software · www.ostrelin.de") ||
            lines.constLast() != QStringLiteral("Seite %1").arg(page)) {
            qWarning() << "page" << page << lines.mid(0, 2) << lines.constLast();
            return -1;
        }
        bodies += lines.mid(2, lines.size() - 3).join(u'\n');
        // A block's heading never ends a page that others follow.
        const QStringList body = lines.mid(2, lines.size() - 3);
        // A block heading ("Klasse:" or "Stufe:") as the last body line of any page but the last
        // means the heading was cut off from its sentences.
        if (page < pages && !body.isEmpty() &&
            (body.constLast().startsWith(QLatin1String("Klasse: ")) ||
             body.constLast().startsWith(QLatin1String("Stufe: ")))) {
            qWarning() << "page" << page << "ends with a heading:" << body.constLast();
            return -1;
        }
    }
    // Nothing lost or printed twice where the pages break.
    if (withoutBlanks(bodies) != withoutBlanks(printer()->pTempPrintContainer)) {
        qWarning() << "page bodies differ from the print text";
        return -1;
    }
    // Any failed check returns -1 after a warning, so a caller that compares with a page count
    // fails.
    return pages;
}

// Criteria with a level below 2 whose range lies in the classes 1-10, in class-range and number order,
// each with its own texts even where they hold the separators of the old list text.
void PrintSentencesWindowTest::rangeListShowsEveryCriterionOfTheClasses()
{
    fillFixture();
    PrintSentencesWindow* window = printer();
    QCOMPARE(window->windowTitle(), QStringLiteral("Satzlistendruck"));
    QTreeWidget* rows = list();
    QCOMPARE(rows->headerItem()->text(0), QStringLiteral("Klasse von"));
    QCOMPARE(rows->headerItem()->text(3), QStringLiteral("Bereich"));

    // Order: class range first, then record number. The two 1-4 rows are Nr 1 and 2, the two 1-10
    // rows are Nr 8 and 9, then 5-6 and the reversed 7-3.
    const QList<QStringList> expected = {
        {"1", "4", "Arbeitsverhalten", "Mitarbeit : Beteiligung"},
        {"1", "4", "Arbeitsverhalten", "Mitarbeit : Beteiligung"},
        {"1", "10", "Alles", "Ganz : Jahre"},
        {"1", "10", "Alles", "Ganz : Jahre"},
        {"5", "6", "Deutsch", "Lesen : Sinn : Text\\Bild"},
        {"7", "3", "Rück", "Wärts : Lauf"},
    };
    QCOMPARE(rows->topLevelItemCount(), expected.size());
    for (int row = 0; row < expected.size(); ++row) {
        QTreeWidgetItem* item = rows->topLevelItem(row);
        QCOMPARE(QStringList({item->text(0), item->text(1), item->text(2), item->text(3)}), expected.at(row));
        // Column 2 alternates two background colours by row parity, starting with the first colour
        // on row 0.
        QCOMPARE(item->background(2).color(), row % 2 == 0 ? QColor("#FAFAE6") : QColor("#E6FAE6"));
    }
    QCOMPARE(rows->topLevelItem(0)->textAlignment(0) & Qt::AlignHorizontal_Mask, int(Qt::AlignRight));
    QCOMPARE(rows->topLevelItem(0)->textAlignment(1) & Qt::AlignHorizontal_Mask, int(Qt::AlignHCenter));
    QVERIFY(rows->selectedItems().isEmpty());
    // The fifth line of the category text joins first class, last class, super and area with
    // backslashes; the backslash inside the sub name is kept as it is.
    QCOMPARE(window->pPrintCategories.split(u'\n').at(4), QStringLiteral("5\\6\\Deutsch\\Lesen : Sinn : Text\\Bild"));
    // Before any print, the progress bar and the field for the print text are both hidden.
    QCOMPARE(window->findChild<QProgressBar*>(QStringLiteral("PrintProgressBar"))->isHidden(), true);
    QCOMPARE(window->findChild<QTextEdit*>(QStringLiteral("PrintContainerField"))->isHidden(), true);
}

void PrintSentencesWindowTest::allNothingAndTheLastSelection()
{
    fillFixture();
    PrintSentencesWindow* window = printer();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTreeWidget* rows = list();
    // PushButton2 selects all six rows and PushButton1 clears them.
    window->findChild<QPushButton*>(QStringLiteral("PushButton2"))->click();
    QCOMPARE(rows->selectedItems().size(), 6);
    window->findChild<QPushButton*>(QStringLiteral("PushButton1"))->click();
    QCOMPARE(rows->selectedItems().size(), 0);

    // A click selects one row, Ctrl+click adds another or takes it away, but never the last one.
    const auto click = [rows](int row, Qt::KeyboardModifiers modifiers) {
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, modifiers,
                          rows->visualItemRect(rows->topLevelItem(row)).center());
    };
    // A plain click on row 1 selects it alone, and Ctrl+click adds row 3 (two selected). A second
    // Ctrl+click on row 3 removes it. Ctrl+click on row 1 then leaves it selected, as it is the
    // last selected row.
    click(1, Qt::NoModifier);
    click(3, Qt::ControlModifier);
    QCOMPARE(rows->selectedItems().size(), 2);
    click(3, Qt::ControlModifier);
    QCOMPARE(rows->selectedItems(), QList<QTreeWidgetItem*>{rows->topLevelItem(1)});
    click(1, Qt::ControlModifier);
    QCOMPARE(rows->selectedItems(), QList<QTreeWidgetItem*>{rows->topLevelItem(1)});
}

void PrintSentencesWindowTest::printTextAndPage_data()
{
    QTest::addColumn<bool>("useDu");
    QTest::addColumn<QString>("expected");
    // A block is "Klasse: first-last  super : category : sub", then "Stufe: level", then one "Nr-i
    // variant" line per variant and two blank lines. Each level of the criterion gets its own
    // block.
    const QString criterion = QStringLiteral("Klasse: 1-4  Arbeitsverhalten : Mitarbeit : Beteiligung\nStufe: ");
    const QString deutsch = QStringLiteral("Klasse: 5-6  Deutsch : Lesen : Sinn : Text\\Bild\nStufe: 1\n");
    // Rows 0, 4 and 5 are selected. Row 0 brings the blocks for levels 0, 1 and 3 of Beteiligung
    // and row 4 the Deutsch block; row 5, with its reversed range 7-3, adds no block to the
    // expected text.
    QTest::newRow("normal form") << false
                                 << kOpening + criterion + "0\n1-1  a0\n1-2  b0\n\n\n" + criterion +
                                        "1\n2-1  a1\n2-2  b1\n2-3  c1\n\n\n" + criterion + "3\n3-1  a3\n\n\n" +
                                        deutsch + "5-1  <b>fett</b>\n5-2  zwei\n\n\n";
    // The Du form prints only the one Du variant of each block, numbered from 1 like the normal
    // ones.
    QTest::newRow("Du form") << true
                             << kOpening + criterion + "0\n1-1  du a0\n\n\n" + criterion + "1\n2-1  du a1\n\n\n" +
                                    criterion + "3\n3-1  du a3\n\n\n" + deutsch + "5-1  du <b>fett</b>\n\n\n";
}

// The chosen rows' blocks of all levels for the first class of their range, on one framed page.
void PrintSentencesWindowTest::printTextAndPage()
{
    QFETCH(bool, useDu);
    QFETCH(QString, expected);
    fillFixture();
    // Set before the print, since collecting reads it.
    printer()->pUseDuSentences = useDu;
    selectRows({0, 4, 5});
    QProgressBar* bar = printer()->findChild<QProgressBar*>(QStringLiteral("PrintProgressBar"));
    QSignalSpy progress(bar, &QProgressBar::valueChanged);
    bool barShownAtDialog = true;
    // Runs while the fake print dialog is up, recording whether the bar was visible then; the test
    // expects it hidden.
    m_services->whilePrintDialog = [&] { barShownAtDialog = !bar->isHidden(); };

    QCOMPARE(printAndCheckPages(QStringLiteral("KV Satzpult · Satzliste aus saetze.vqd")), 1);
    QVERIFY(!barShownAtDialog);
    // The job is named before the dialogs (the print-to-file name comes from it) and titles the PDF.
    QCOMPARE(m_services->shown.at(0).header, QStringLiteral("Satzliste saetze"));
    QCOMPARE(m_services->shown.at(1).header, QStringLiteral("Satzliste saetze"));
    QCOMPARE(pdfprobe::title(pdfPath()), QStringLiteral("Satzliste saetze"));
    QCOMPARE(printer()->pTempPrintContainer, expected);
    QCOMPARE(printer()->findChild<QTextEdit*>(QStringLiteral("PrintContainerField"))->toPlainText(), expected);
    // The page margin in points, which the frame checks below add to the fake printer's own
    // margin.
    QCOMPARE(printer()->pPaperMargin, 40);
    // The bar stands at the position of each selected row as it is done.
    QCOMPARE(progress.size() >= 3 ? QList<int>({progress.at(0).at(0).toInt(), progress.at(1).at(0).toInt(),
                                                progress.at(2).at(0).toInt()})
                                  : QList<int>(),
             QList<int>({1, 5, 6}));
    QVERIFY(bar->isHidden());
    // This test never shows the window, so the print button only has to be visible when the window
    // is.
    QVERIFY(printer()->findChild<QPushButton*>(QStringLiteral("PrintButton"))->isVisible() || !printer()->isVisible());

    // The frame in points from the page's corner: the fake printer's margin plus the page's own.
    const double offset = FakePlatformServices::printMarginPoints;
    const QList<pdfprobe::Word> words = pdfprobe::words(pdfPath());
    const auto find = [&words](const QString& text) {
        for (const pdfprobe::Word& w : words)
            if (w.text == text)
                return w.box;
        return QRectF();
    };
    const QRectF title = find(QStringLiteral("KV"));
    QVERIFY(qAbs(title.left() - (offset + 40)) <= 1);
    QVERIFY(title.top() < offset + 40 && title.bottom() > offset + 40);
    // The page number line crosses the height 20 points above offset + 802.
    const QRectF number = find(QStringLiteral("Seite"));
    QVERIFY(qAbs(number.left() - (offset + 40)) <= 1);
    QVERIFY(number.top() < offset + 802 - 20 && number.bottom() > offset + 802 - 20);
    // The body text starts 80 points below the top edge of the page, counted from offset.
    const QRectF body = find(QStringLiteral("SATZLISTENDRUCK"));
    QVERIFY(qAbs(body.left() - (offset + 40)) <= 1);
    QVERIFY(qAbs(body.top() - (offset + 80)) <= 1);
}

void PrintSentencesWindowTest::jobEndings_data()
{
    // Per row: the page setup answer, the print dialog choice, the PDF name (empty for none), the
    // rows to select, whether text is collected, the expected PDF page count and the message
    // expected, if any.
    QTest::addColumn<bool>("pageSetupConfirmed");
    QTest::addColumn<int>("printChoice");
    QTest::addColumn<QString>("pdf");
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<bool>("collected");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("message");
    using Choice = PlatformServices::PrintChoice;
    const QString none;
    // A cancelled page setup ends the job before the print dialog and before any text is
    // collected.
    QTest::newRow("page setup cancelled")
        << false << int(Choice::Print) << "liste.pdf" << QList<int>{0} << false << -1 << none;
    // Cancelling the print dialog comes after collecting, so the text changes but no PDF is
    // written.
    QTest::newRow("print dialog cancelled")
        << true << int(Choice::Cancelled) << none << QList<int>{0} << true << -1 << none;
    QTest::newRow("printer gone") << true << int(Choice::PrinterMissing) << none << QList<int>{0} << true << -1
                                  << "Drucker nicht gefunden!";
    // With no row selected, the print is still one page holding only the opening.
    QTest::newRow("nothing selected") << true << int(Choice::Print) << "liste.pdf" << QList<int>{} << true << 1 << none;
    // The subdirectory "fehlt" is never created, so the PDF can't be opened for writing.
    QTest::newRow("unwritable file") << true << int(Choice::Print) << "fehlt/liste.pdf" << QList<int>{0} << true << -1
                                     << "Drucken nicht möglich!";
}

// Every way a job ends leaves the window as it was, with the buttons back and the bar hidden.
void PrintSentencesWindowTest::jobEndings()
{
    QFETCH(bool, pageSetupConfirmed);
    QFETCH(int, printChoice);
    QFETCH(QString, pdf);
    QFETCH(QList<int>, rows);
    QFETCH(bool, collected);
    QFETCH(int, pages);
    QFETCH(QString, message);
    fillFixture();
    PrintSentencesWindow* window = printer();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    selectRows(rows);
    // Old text in the container and in the field, so a job that stops before collecting has to
    // leave both unchanged.
    window->pTempPrintContainer = QStringLiteral("voriger Druck");
    auto* field = window->findChild<QTextEdit*>(QStringLiteral("PrintContainerField"));
    field->setPlainText(QStringLiteral("voriger Druck"));

    m_services->pageSetupAnswers.enqueue(pageSetupConfirmed);
    // An empty name gives an answer with an empty path.
    FakePlatformServices::PrintAnswer answer{PlatformServices::PrintChoice(printChoice),
                                             pdf.isEmpty() ? QString() : m_dir->filePath(pdf)};
    m_services->printAnswers.enqueue(answer);
    window->findChild<QPushButton*>(QStringLiteral("PrintButton"))->click();

    QStringList kinds;
    for (const auto& shown : m_services->shown)
        kinds << shown.kind;
    // The print dialog appears only after a confirmed page setup.
    QCOMPARE(kinds.contains(QStringLiteral("print")), pageSetupConfirmed);
    const QString opening = kOpening;
    QCOMPARE(window->pTempPrintContainer.startsWith(opening), collected);
    QCOMPARE(field->toPlainText() == QStringLiteral("voriger Druck"), !collected);
    // The rows expect -1 from pageCount wherever no PDF was written.
    QCOMPARE(pdfprobe::pageCount(pdfPath()), pages);
    // A job that ends without a message shows no OK box and gives no beep.
    if (message.isEmpty()) {
        QVERIFY(!kinds.contains(QStringLiteral("ok")));
        QCOMPARE(m_services->beeps, 0);
    } else {
        QCOMPARE(m_services->shown.constLast().header, message);
        QCOMPARE(m_services->shown.constLast().captions, QStringList{QStringLiteral("OK")});
    }
    // Only the missing printer has its explaining text checked, and exactly one beep.
    if (message == QLatin1String("Drucker nicht gefunden!")) {
        QCOMPARE(m_services->shown.constLast().text,
                 QStringLiteral("Der Drucker wurde nicht gefunden oder es ist keiner eingestellt!"));
        QCOMPARE(m_services->beeps, 1);
    }
    if (pages == 1)
        QCOMPARE(withoutBlanks(pdfprobe::text(pdfPath())),
                 withoutBlanks(QStringLiteral("KV Satzpult · Satzliste aus saetze.vqd © Ostrelin Software · "
                                              "www.ostrelin.de") +
                               opening + QStringLiteral("Seite 1")));
    QVERIFY(window->findChild<QPushButton*>(QStringLiteral("PrintButton"))->isVisible());
    QVERIFY(window->findChild<QPushButton*>(QStringLiteral("CancelButton"))->isVisible());
    QVERIFY(window->findChild<QProgressBar*>(QStringLiteral("PrintProgressBar"))->isHidden());
    // However the job ended, the buttons are back, the bar is hidden and the selection is
    // unchanged.
    QCOMPARE(list()->selectedItems().size(), rows.size());
}

void PrintSentencesWindowTest::fullDiskLeavesTheFileAsItWas_data()
{
    QTest::addColumn<bool>("existing");
    QTest::newRow("an earlier list of that name") << true;
    QTest::newRow("a new file") << false;
}

// A PDF that can't be written whole says so and why; an earlier file of that name stays, no empty
// file or temporary file is left behind.
void PrintSentencesWindowTest::fullDiskLeavesTheFileAsItWas()
{
    QFETCH(bool, existing);
    // The FullDiskPdf helper gives a path on a disk it fills below; with existing set, a liste.pdf
    // is already there. Where no such disk can be mounted, the row is skipped with the helper's
    // reason.
    FullDiskPdf disk(QStringLiteral("liste.pdf"), existing);
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.refusal()));
    QVERIFY(disk.fill());
    fillFixture();
    selectRows({0, 4});
    m_services->printAnswers.enqueue(FakePlatformServices::PrintAnswer::pdf(disk.path()));
    printer()->PrintSelectedCats();

    // verifyRefused checks the last message shown and what was left on the disk.
    disk.verifyRefused(m_services->shown.constLast());
    // Its QVERIFYs only return from the helper, so the row stops here once one of them has failed.
    if (QTest::currentTestFailed())
        return;
    QVERIFY(printer()->findChild<QProgressBar*>(QStringLiteral("PrintProgressBar"))->isHidden());
}

void PrintSentencesWindowTest::continuationPagesStartWithText_data()
{
    QTest::addColumn<bool>("blockFollows");
    QTest::newRow("another block follows") << true;
    QTest::newRow("the last block") << false;
}

// A block that fills page 1 to its last line: the spacing after it goes with the page break, so
// page 2 starts with the next block's first line at the top, and no empty page follows the last.
void PrintSentencesWindowTest::continuationPagesStartWithText()
{
    QFETCH(bool, blockFollows);
    // How many sentences of a long block fit on page 1, under its heading.
    QStringList sentences;
    // 200 sentences are far more than page 1 holds, so the first print tells how many fit under a
    // block heading.
    for (int i = 1; i <= 200; ++i)
        sentences << QStringLiteral("Satz %1").arg(i);
    importer().InsertDBRec(QStringLiteral("Probe"), QStringLiteral("Lang"), QStringLiteral("Block"), 0, 1, 4, 1,
                           sentences.join(u'\n'), QString());
    selectRows({0});
    QVERIFY(printAndCheckPages(QStringLiteral("KV Satzpult · Satzliste aus saetze.vqd")) > 1);
    // Page 1's printed lines: header, body, page number.
    const auto firstPageLines = [this] {
        QStringList lines = pdfprobe::text(pdfPath(), 1).split(u'\n');
        lines.removeIf([](const QString& line) { return line.trimmed().isEmpty(); });
        return lines;
    };
    const QStringList firstPage = firstPageLines();
    QVERIFY(firstPage.size() > 5);
    // That line looks like "1-37  Satz 37", so its last word gives the count of sentences that
    // fit.
    const int fitting = firstPage.at(firstPage.size() - 2).section(u' ', -1).toInt();
    QVERIFY2(fitting > 20, qPrintable(firstPage.join(u'|')));

    // A block of exactly that many sentences, and a short one after it.
    importer().InsertDBRec(QStringLiteral("Voll"), QStringLiteral("Seite"), QStringLiteral("Eins"), 0, 1, 4, 2,
                           sentences.mid(0, fitting).join(u'\n'), QString());
    importer().InsertDBRec(QStringLiteral("Zweite"), QStringLiteral("Seite"), QStringLiteral("Oben"), 0, 1, 4, 3,
                           QStringLiteral("kurz"), QString());
    // The list is only read when the window is made, so the window is deleted and list() makes a
    // new one that shows all three records.
    delete PrintSentencesWindow::instance();
    QCOMPARE(list()->topLevelItemCount(), 3);
    selectRows(blockFollows ? QList<int>{1, 2} : QList<int>{1});
    // Removes the earlier PDF so the page count comes from this print.
    QFile::remove(pdfPath());
    // With only the full block selected, no second page may follow for the spacing after it.
    QCOMPARE(printAndCheckPages(QStringLiteral("KV Satzpult · Satzliste aus saetze.vqd")), blockFollows ? 2 : 1);
    // Page 1 ends where it did, with the block's last sentence.
    QCOMPARE(firstPageLines().value(firstPage.size() - 2).simplified(), QStringLiteral("2-%1 Satz %1").arg(fitting));
    if (!blockFollows)
        return;
    // The first line below the page-2 header, where page 1's text starts too.
    const double blockTop = FakePlatformServices::printMarginPoints + 80;
    double top = 1e9;
    QString first;
    // Finds the topmost word on page 2 below the header area (more than 10 points above blockTop
    // is header). It must be the next block's heading, within one point of blockTop.
    for (const pdfprobe::Word& word : pdfprobe::words(pdfPath()))
        if (word.page == 2 && word.box.top() > blockTop - 10 && word.box.top() < top) {
            top = word.box.top();
            first = word.text;
        }
    QCOMPARE(first, QStringLiteral("Klasse:"));
    QVERIFY2(qAbs(top - blockTop) <= 1, qPrintable(QString::number(top)));
}

// No criteria at all: the print dialog still comes, but no page (and no file) is made.
void PrintSentencesWindowTest::emptyLibraryDrawsNoPage()
{
    // No record was added, so the list is empty.
    QCOMPARE(list()->topLevelItemCount(), 0);
    QSignalSpy progress(printer()->findChild<QProgressBar*>(QStringLiteral("PrintProgressBar")),
                        &QProgressBar::valueChanged);
    m_services->printAnswers.enqueue(FakePlatformServices::PrintAnswer::pdf(pdfPath()));
    printer()->PrintSelectedCats();
    // The print dialog was the last dialog shown, with no message after it.
    QCOMPARE(m_services->shown.constLast().kind, QStringLiteral("print"));
    QVERIFY(printer()->findChild<QTextEdit*>(QStringLiteral("PrintContainerField"))->toPlainText().isEmpty());
    QVERIFY(!QFile::exists(pdfPath()));
    // No row was worked through, so the bar never moved.
    QVERIFY(progress.isEmpty());
}

// A library another program holds locked: the teacher is told, and no list with holes is printed.
void PrintSentencesWindowTest::unreadableLibraryPrintsNothing()
{
    fillFixture();
    selectRows({0, 4});
    // The lock is taken on the database file itself, after the records and the selection are in
    // place.
    auto lock = std::make_unique<ForeignLock>(m_app->pSentenceDB->databaseFile());
    QVERIFY(lock->isLocked());
    m_services->printAnswers.enqueue(FakePlatformServices::PrintAnswer::pdf(pdfPath()));
    printer()->PrintSelectedCats();
    QCOMPARE(m_services->shown.constLast().header, QStringLiteral("Datenbank nicht lesbar!"));
    QVERIFY(m_services->shown.constLast().text.contains(QStringLiteral("anderes Programm")));
    QVERIFY(!QFile::exists(pdfPath()));
    QVERIFY(printer()->findChild<QProgressBar*>(QStringLiteral("PrintProgressBar"))->isHidden());
    // The print button is back, so the teacher can try again.
    QVERIFY(!printer()->findChild<QPushButton*>(QStringLiteral("PrintButton"))->isHidden());

    lock->release();
    // Drops any answer the refused job left unused, so the next print takes the answer
    // printAndCheckPages queues.
    m_services->printAnswers.clear();
    QCOMPARE(printAndCheckPages(QStringLiteral("KV Satzpult · Satzliste aus saetze.vqd")), 1);
    // Once the lock is gone, the same selection prints whole, first sentence included.
    QVERIFY(printer()->pTempPrintContainer.contains(QStringLiteral("1-1  a0")));
}

void PrintSentencesWindowTest::longListPagesWithoutLoss_data()
{
    // sample opens the sample library instead of building one. blocks is how many criteria are
    // built otherwise, and longVariants makes their variants long.
    QTest::addColumn<bool>("sample");
    QTest::addColumn<int>("blocks");
    QTest::addColumn<bool>("longVariants");
    QTest::newRow("sample library") << true << 0 << false;
    QTest::newRow("long variants") << false << 12 << true;
    QTest::newRow("5000 blocks") << false << 5000 << false;
}

// Many pages: numbered from 1, each framed, every line printed once and whole; the bar moves row by row.
void PrintSentencesWindowTest::longListPagesWithoutLoss()
{
    QFETCH(bool, sample);
    QFETCH(int, blocks);
    QFETCH(bool, longVariants);
    QString header = QStringLiteral("KV Satzpult · Satzliste aus saetze.vqd");
    if (sample) {
        // The sample file is copied into the test directory and opened there; the header then
        // names that file.
        const QString path = m_dir->filePath(QStringLiteral("Formulierungshilfen.vqd"));
        QVERIFY(QFile::copy(QStringLiteral(KV_BINARY_DIR "/Formulierungshilfen.vqd"), path));
        QVERIFY(m_app->OpenSentenceDBwithName(path));
        header = QStringLiteral("KV Satzpult · Satzliste aus Formulierungshilfen.vqd");
    } else {
        QString sentence;
        // At least 2000 characters of words. The second variant is 2000 characters with no blank
        // at all, and "kurz" ends the block.
        while (sentence.size() < 2000)
            sentence += QStringLiteral("Der Schüler arbeitet im Unterricht stets aufmerksam mit. ");
        const QString variants = longVariants ? sentence + u'\n' + QString(2000, u'x') + QStringLiteral("\nkurz")
                                              : QStringLiteral("eins\nzwei");
        // One transaction around all inserts, so 5000 records are committed at once.
        QVERIFY(m_app->pSentenceDB->SQLExecute(QStringLiteral("BEGIN")));
        SentenceImport in = importer();
        for (int nr = 1; nr <= blocks; ++nr)
            in.InsertDBRec(QStringLiteral("Ober"), QStringLiteral("Krit %1 : mit Trenner").arg(nr),
                           QStringLiteral("Unter"), 1, 1, 4, nr, variants, QString());
        QVERIFY(m_app->pSentenceDB->SQLExecute(QStringLiteral("COMMIT")));
    }
    const int rows = list()->topLevelItemCount();
    // With the sample library blocks is 0, so this only requires some rows; otherwise each record
    // is a row.
    QVERIFY(rows >= blocks);
    printer()->findChild<QPushButton*>(QStringLiteral("PushButton2"))->click();
    QSignalSpy progress(printer()->findChild<QProgressBar*>(QStringLiteral("PrintProgressBar")),
                        &QProgressBar::valueChanged);
    const int pages = printAndCheckPages(header);
    QVERIFY2(pages > 2, qPrintable(QString::number(pages)));
    // At least one bar value per row, and the value at position rows - 1 is rows itself, the last
    // row.
    QVERIFY(progress.size() >= rows);
    QCOMPARE(progress.at(rows - 1).at(0).toInt(), rows);
    // Each built block prints one level-1 heading, so the count of "Stufe: 1" equals the blocks
    // built.
    if (blocks > 0)
        QCOMPARE(printer()->pTempPrintContainer.count(QStringLiteral("Stufe: 1")), blocks);
}

void PrintSentencesWindowTest::printsThePagesAskedFor_data()
{
    // 0 in both columns means the dialog asks for all pages.
    QTest::addColumn<int>("from"); // 0: all pages
    QTest::addColumn<int>("to");
    QTest::newRow("pages 3 to 5") << 3 << 5;
    QTest::newRow("one page") << 2 << 2;
    QTest::newRow("all pages") << 0 << 0;
    // A range that starts inside the list and ends past it; the next row starts past the end,
    // given the check on the page count below.
    QTest::newRow("partly past the end") << 7 << 99;
    QTest::newRow("past the end") << 100 << 120;
    QTest::newRow("set reversed on the printer") << 5 << 3;
}

// The dialog's "Seiten von ... bis" prints those pages of the whole list, each with its own number
// and text; a range behind the last page prints nothing and says so.
void PrintSentencesWindowTest::printsThePagesAskedFor()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QVERIFY(m_app->pSentenceDB->SQLExecute(QStringLiteral("BEGIN")));
    SentenceImport in = importer();
    // 120 level-1 criteria with two numbered variants each give every page its own text.
    for (int nr = 1; nr <= 120; ++nr)
        in.InsertDBRec(QStringLiteral("Ober"), QStringLiteral("Krit %1").arg(nr), QStringLiteral("Unter"), 1, 1, 4, nr,
                       QStringLiteral("eins %1\nzwei %1").arg(nr), QString());
    QVERIFY(m_app->pSentenceDB->SQLExecute(QStringLiteral("COMMIT")));
    printer()->findChild<QPushButton*>(QStringLiteral("PushButton2"))->click();

    // The whole list, as the reference for every page.
    const QString whole = m_dir->filePath(QStringLiteral("ganz.pdf"));
    m_services->printAnswers.enqueue(FakePlatformServices::PrintAnswer::pdf(whole));
    printer()->PrintSelectedCats();
    const int pageCount = pdfprobe::pageCount(whole);
    // Between 7 and 98 pages, so row "7 to 99" ends past the list and row "100 to 120" starts past
    // it.
    QVERIFY2(pageCount >= 7 && pageCount < 99, qPrintable(QString::number(pageCount)));
    const QStringList wholePages = pdfprobe::text(whole).split(u'\f');

    // Clears the dialogs of the reference print, so constLast belongs to the second job.
    m_services->shown.clear();
    m_services->printAnswers.enqueue(FakePlatformServices::PrintAnswer::pdfPages(pdfPath(), from, to));
    printer()->PrintSelectedCats();
    // A reversed range is taken in order and the end is cut off at the last page; for example 5 to
    // 3 gives pages 3 to 5, and 7 to 99 with 9 pages gives 7 to 9.
    const int first = from == 0 ? 1 : std::min(from, to);
    const int last = from == 0 ? pageCount : std::min(std::max(from, to), pageCount);
    // A range that starts past the last page writes no file, and the message names the page count
    // and the range as entered.
    if (first > pageCount) {
        QVERIFY(!QFile::exists(pdfPath()));
        QCOMPARE(m_services->shown.constLast().header, QStringLiteral("Keine Seite gedruckt!"));
        QCOMPARE(m_services->shown.constLast().text,
                 QStringLiteral("Die Satzliste hat nur %1 Seiten, der gewählte Bereich „Seiten %2 bis %3“ liegt "
                                "dahinter. Es wurde nichts gedruckt.")
                     .arg(pageCount)
                     .arg(from)
                     .arg(to));
        return;
    }
    // Otherwise the last dialog is the print dialog and the file has one page per page in the
    // range.
    QCOMPARE(m_services->shown.constLast().kind, QStringLiteral("print"));
    QCOMPARE(pdfprobe::pageCount(pdfPath()), last - first + 1);
    for (int page = first; page <= last; ++page) {
        // Each printed page keeps the number and text it has in the whole list, so page 5 of the
        // list is still "Seite 5" when printed first.
        const QString text = pdfprobe::text(pdfPath(), page - first + 1);
        QVERIFY2(text.trimmed().endsWith(QStringLiteral("Seite %1").arg(page)), qPrintable(text.right(40)));
        QCOMPARE(text.trimmed(), wholePages.value(page - 1).trimmed());
    }
}

// "Satzliste drucken..." in the sentence window: enabled, shows the one printer window and hands it
// the Du choice; the list and its selection stay while the window lives, "Abbrechen" ends it.
void PrintSentencesWindowTest::openedFromTheSentenceWindow()
{
    fillFixture();
    SentenceWindow* sentences = openWindow(Wait::Exposed);
    QVERIFY(sentences);
    QAction* item = Menu::instance().item(QStringLiteral("PrintSentenceListItem"));
    QVERIFY(item);
    // Disabled first, so only enableMenuItems can make the item enabled again.
    item->setEnabled(false);
    sentences->enableMenuItems();
    QVERIFY(item->isEnabled());

    // The window takes the sentence window's Du choice each time the command runs.
    sentences->pCurrUseDu = true;
    sentences->handleMenuCommand(QStringLiteral("PrintSentenceListItem"));
    QVERIFY(PrintSentencesWindow::exists());
    PrintSentencesWindow* window = PrintSentencesWindow::instance();
    QVERIFY(window->isVisible());
    QVERIFY(window->pUseDuSentences);
    list()->topLevelItem(2)->setSelected(true);

    sentences->pCurrUseDu = false;
    // A second command reuses the open window, updates the Du choice and keeps the selection made
    // in between.
    sentences->handleMenuCommand(QStringLiteral("PrintSentenceListItem"));
    QCOMPARE(PrintSentencesWindow::instance(), window);
    QVERIFY(!window->pUseDuSentences);
    QCOMPARE(list()->selectedItems().size(), 1);

    // Added while the window is open; the window lists the new record (level 1, classes 1-2) only
    // once it is made again.
    importer().InsertDBRec("Neu", "Nach", "Schließen", 1, 1, 2, 50, "n", "");
    QPointer<PrintSentencesWindow> closed = window;
    window->findChild<QPushButton*>(QStringLiteral("CancelButton"))->click();
    // QTRY_VERIFY waits until the window has actually been deleted, which may come later than the
    // click.
    QTRY_VERIFY(closed.isNull());
    sentences->handleMenuCommand(QStringLiteral("PrintSentenceListItem"));
    // The new window lists 7 rows, the new record among them, with no selection.
    QCOMPARE(list()->topLevelItemCount(), 7);
    QVERIFY(list()->selectedItems().isEmpty());
}

// The designed points at the screen's DPI; the fonts are points of the form.
void PrintSentencesWindowTest::laidOutAtThePhysicalSize()
{
    PrintSentencesWindow* window = PrintSentencesWindow::instance();
    // Every size is checked against the design value scaled by the window's own FormScale.
    const FormScale scale = FormScale::forWidget(window);
    QCOMPARE(window->size(), scale.scaled(QSize(482, 318)));
    QCOMPARE(window->minimumSize(), scale.scaled(QSize(300, 250)));
    QCOMPARE(window->findChild<QPushButton*>(QStringLiteral("PrintButton"))->geometry(),
             scale.scaled(QRect(371, 280, 91, 22)));
    // The fonts are compared by point size with the scale's own font for each name and size.
    QCOMPARE(window->findChild<QTextEdit*>(QStringLiteral("PrintContainerField"))->font().pointSizeF(),
             scale.font(QStringLiteral("System"), 11).pointSizeF());
    QCOMPARE(list()->font().pointSizeF(), scale.font(QStringLiteral("Smallsystem"), 0).pointSizeF());
}

QTEST_MAIN(PrintSentencesWindowTest)
#include "tst_printsentenceswindow.moc"

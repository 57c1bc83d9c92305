#include "FormFixture.h"
#include "FullDiskPdf.h"
#include "KopfnotenFormLink.h"
#include "PdfProbe.h"
#include "PreferencesClass.h"
#include "PrintKopfnotenformularWindow.h"
#include "RatingFixture.h"

#include "App.h"
#include "FormDrawing.h"

#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

namespace {
// The fake print dialog's margin: the form's origin lies this far into the page.
constexpr double kMargin = FakePlatformServices::printMarginPoints;

// One text the page must (or must not) hold, where the form puts it, in form units.
struct Expected
{
    QString text;
    double x; // left end or right end of the word, or the start of the value column it is centred in
    int baseline;
    int size; // text size, to find the baseline in pdftotext's box
    enum Anchor { Left, Centre, Right } anchor = Left;
};
} // namespace
Q_DECLARE_METATYPE(Expected)

namespace {

// pdftotext boxes reach from the ascent to the descent; the baseline lies the descent above the bottom.
double descentPerUnit()
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(1000);
    return QFontMetricsF(font).descent() / 1000;
}

bool matches(const pdfprobe::Word& word, const Expected& e)
{
    const QRectF& box = word.box;
    // A text that runs off the page comes back cut at the page's edge.
    const bool cutAtEdge = box.right() >= 841 && !word.text.isEmpty() && e.text.startsWith(word.text);
    if (word.text != e.text && !cutAtEdge)
        return false;
    // A centred text's left end is made whole from its column's start and the text's own width.
    const double x = e.anchor == Expected::Left    ? box.left()
                     : e.anchor == Expected::Right ? box.right()
                                                   : box.left() - std::trunc((15 - box.width()) / 2);
    const double baseline = box.bottom() - descentPerUnit() * e.size;
    return qAbs(x - (e.x + kMargin)) <= 1.0 && qAbs(baseline - (e.baseline + kMargin)) <= 1.0;
}

// The expectations that are not on the page.
QStringList missing(const QList<pdfprobe::Word>& words, const QList<Expected>& expected)
{
    QStringList out;
    for (const Expected& e : expected) {
        const bool found =
            std::any_of(words.begin(), words.end(), [&](const pdfprobe::Word& w) { return matches(w, e); });
        if (found)
            continue;
        QString seen;
        for (const pdfprobe::Word& w : words)
            if (w.text.left(4) == e.text.left(4))
                seen += QStringLiteral(" [%1 %2,%3-%4,%5]")
                            .arg(w.text.left(12))
                            .arg(w.box.left())
                            .arg(w.box.top())
                            .arg(w.box.right())
                            .arg(w.box.bottom());
        out << QStringLiteral("%1 at %2/%3, seen:%4").arg(e.text.left(12)).arg(e.x).arg(e.baseline).arg(seen);
    }
    return out;
}

int countWords(const QList<pdfprobe::Word>& words, const QString& text)
{
    return int(std::count_if(words.begin(), words.end(), [&](const pdfprobe::Word& w) { return w.text == text; }));
}

QString pageSize(const QString& pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {pdf});
    process.waitForFinished(60000);
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split(u'\n'))
        if (line.startsWith(QLatin1String("Page size:")))
            return line.mid(10).trimmed();
    return {};
}

// The labels of a result bar with its box at (x0, y0), w wide, four segments: each ends 6 right of its segment.
void expectBar(QList<Expected>& out, int x0, int y0, int w)
{
    const int s = (w - 9) / 4;
    const QStringList labels{QStringLiteral("ubf"), QStringLiteral("bfr"), QStringLiteral("gut"),
                             QStringLiteral("sgt")};
    for (int i = 0; i < 4; ++i)
        out.append({labels[i], double(x0 + 3 + i * s + s + 6), y0 + 10, 6, Expected::Right});
}

// Watches the form window's show and close, and what of its template is visible when it shows.
class WindowLog : public QObject
{
public:
    QStringList events;
    int visibleControls = 0;
    QImage shown;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            events << QStringLiteral("show");
            auto* window = static_cast<QWidget*>(watched);
            const QList<QWidget*> controls = window->findChildren<QWidget*>();
            visibleControls = int(std::count_if(controls.begin(), controls.end(),
                                                [window](const QWidget* c) { return c->isVisibleTo(window); }));
            shown = window->grab().toImage();
        }
        else if (event->type() == QEvent::Close)
            events << QStringLiteral("close");
        return false;
    }
};
} // namespace

class KopfnotenformularTest : public QObject, protected FormFixture
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void printedPage_data();
    void printedPage();
    void linesTakeTheBarsColour_data();
    void linesTakeTheBarsColour();
    void dialogEndings_data();
    void dialogEndings();
    void pageRange_data();
    void pageRange();
    void nameFitsTheTitleLine_data();
    void nameFitsTheTitleLine();
    void shortenedInTheMiddleKeepsLettersWhole_data();
    void shortenedInTheMiddleKeepsLettersWhole();
    void fullDiskLeavesTheFileAsItWas_data();
    void fullDiskLeavesTheFileAsItWas();
    void ratingWindowPrintItems_data();
    void ratingWindowPrintItems();
    void badInputStillOnePage_data();
    void badInputStillOnePage();

private:
    // Everything the page of the open library shows for the record, filled or blank.
    QList<Expected> expectedPage(bool withData, int* ratedCount) const;
    QString pdfPath() const { return m_dir->filePath(QStringLiteral("bogen.pdf")); }
    QStringList shownKinds() const;
};

void KopfnotenformularTest::initTestCase()
{
    // What main() registers for the rating window's print items.
    kopfnotenform::setPrintFunction(&PrintKopfnotenformularWindow::printFromRatingWindow);
}

void KopfnotenformularTest::init()
{
    setUp();
}

void KopfnotenformularTest::cleanup()
{
    tearDown();
}

QList<Expected> KopfnotenformularTest::expectedPage(bool withData, int* ratedCount) const
{
    QList<Expected> out;
    *ratedCount = 0;
    out.append({QStringLiteral("Beurteilungsbogen"), 254, 27, 12});
    const QString eol = QStringLiteral("\n");
    const QStringList mainCats = m_app->GetKopfnotenMainCats().split(eol, Qt::SkipEmptyParts);
    for (int i = 0; i < mainCats.size(); ++i) {
        const QString& mainCat = mainCats[i];
        const int x = 20 + 400 * i;
        out.append({mainCat.section(u' ', 0, 0), double(x), 44, 11});
        if (withData)
            expectBar(out, x + 130, 36, 212);
        const QStringList subCats = m_app->GetKopfnotenSubCats(mainCat).split(eol, Qt::SkipEmptyParts);
        for (int j = 0; j < subCats.size(); ++j) {
            const int y = 53 + 160 * j;
            out.append({subCats[j].section(u' ', 0, 0), double(x + 4), y + 12, 9});
            if (withData)
                expectBar(out, x + 114, y + 2, 128);
            const QStringList headings{QStringLiteral("G"), QStringLiteral("--"), QStringLiteral("-"),
                                       QStringLiteral("o"), QStringLiteral("+"),  QStringLiteral("++")};
            for (int k = 0; k < 6; ++k)
                out.append({headings[k], double(x + 252 + 15 * k), y + 12, 8, Expected::Centre});
            const QStringList sgns = m_record->getSGNs2Cat(mainCat, subCats[j]).split(u'|', Qt::SkipEmptyParts);
            for (int r = 1; r <= sgns.size(); ++r) {
                const QString& sgn = sgns[r - 1];
                const int baseline = y + 15 * r + 12;
                out.append({m_record->getSatz2SGN(sgn).section(u' ', 0, 0), double(x + 8), baseline, 8});
                out.append({QString::number(m_record->getGewicht(mainCat, subCats[j], sgn)), double(x + 252), baseline,
                            8, Expected::Centre});
                const int rating = int(m_record->getRating(mainCat, subCats[j], sgn));
                if (withData && rating > 0) {
                    out.append({QStringLiteral("X"), double(x + 252 + 15 * rating), baseline, 10, Expected::Centre});
                    ++*ratedCount;
                }
            }
        }
    }
    return out;
}

QStringList KopfnotenformularTest::shownKinds() const
{
    QStringList kinds;
    for (const FakePlatformServices::Shown& s : m_services->shown)
        kinds << s.kind;
    return kinds;
}

void KopfnotenformularTest::printedPage_data()
{
    QTest::addColumn<bool>("withData");
    QTest::addColumn<QString>("jobName");
    QTest::newRow("filled") << true << "Kopfnoten Berg, Anna";
    QTest::newRow("blank") << false << "Kopfnoten Leerformular";
}

// The sample library's form at the fixed positions (±1 pt), on one landscape page.
void KopfnotenformularTest::printedPage()
{
    QFETCH(bool, withData);
    QFETCH(QString, jobName);
    useSample();
    m_record->vorname = QStringLiteral("Anna");
    m_record->name = QStringLiteral("Berg");
    rateAll();

    m_services->printAnswers.enqueue(FakePlatformServices::PrintAnswer::pdf(pdfPath()));
    PrintKopfnotenformularWindow::instance()->PrintWindow(*m_record, withData);

    QCOMPARE(shownKinds(), QStringList({"pagesetup", "print"}));
    QCOMPARE(m_services->shown.first().text, QStringLiteral("landscape"));
    // Named before the dialogs (the print-to-file name comes from it); the PDF's title says it too.
    QCOMPARE(m_services->shown.at(0).header, jobName);
    QCOMPARE(m_services->shown.at(1).header, jobName);
    QCOMPARE(pdfprobe::title(pdfPath()), jobName);
    QCOMPARE(pdfprobe::pageCount(pdfPath()), 1);
    QVERIFY2(pageSize(pdfPath()).startsWith(QLatin1String("842 x 595")), qPrintable(pageSize(pdfPath())));

    const QList<pdfprobe::Word> words = pdfprobe::words(pdfPath());
    int rated = 0;
    const QList<Expected> expected = expectedPage(withData, &rated);
    QVERIFY(expected.size() > 60);
    const QStringList lost = missing(words, expected);
    QVERIFY2(lost.isEmpty(), qPrintable(lost.join(QStringLiteral("; "))));

    const QString firstLine = pdfprobe::text(pdfPath()).section(u'\n', 0, 0);
    if (withData) {
        QCOMPARE(firstLine, QStringLiteral("Beurteilungsbogen für: Anna Berg"));
        QVERIFY(rated > 5);
        QCOMPARE(countWords(words, QStringLiteral("X")), rated);
        QCOMPARE(countWords(words, QStringLiteral("sgt")), 2 + 6); // two main bars, six sub-category bars
    } else {
        QCOMPARE(firstLine, QStringLiteral("Beurteilungsbogen für:"));
        QCOMPARE(countWords(words, QStringLiteral("Anna")), 0);
        QCOMPARE(countWords(words, QStringLiteral("X")), 0);
        for (const char* label : {"ubf", "bfr", "gut", "sgt"})
            QCOMPARE(countWords(words, QString::fromLatin1(label)), 0);
    }
}

void KopfnotenformularTest::linesTakeTheBarsColour_data()
{
    QTest::addColumn<bool>("withData");
    QTest::addColumn<QColor>("lines");
    QTest::newRow("filled") << true << QColor(0x33, 0x33, 0x33);
    QTest::newRow("blank") << false << QColor(Qt::black);
}

// The page is drawn by the same routine on an image: after the first bar, tables stand in the
// bar's dark grey; a blank form keeps the painter's own colour.
void KopfnotenformularTest::linesTakeTheBarsColour()
{
    QFETCH(bool, withData);
    QFETCH(QColor, lines);
    useSample();
    rateAll();
    QImage page(842, 595, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter g(&page);
        PrintKopfnotenformularWindow::drawForm(g, *m_record, withData);
    }
    // Left edges of the first and last tables, and the rule under the first table's heading row.
    QCOMPARE(page.pixelColor(20, 60), lines);
    QCOMPARE(page.pixelColor(420, 380), lines);
    QCOMPARE(page.pixelColor(100, 53 + 15), lines);
}

void KopfnotenformularTest::dialogEndings_data()
{
    QTest::addColumn<bool>("pageSetupConfirmed");
    QTest::addColumn<int>("printAnswer"); // 0 PDF, 1 cancelled, 2 printer missing, 3 unwritable PDF
    QTest::addColumn<QStringList>("dialogs");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("beeps");
    const QStringList both{"pagesetup", "print"};
    QTest::newRow("printed") << true << 0 << both << QString() << 0;
    QTest::newRow("page setup cancelled") << false << 0 << QStringList{"pagesetup"} << QString() << 0;
    QTest::newRow("print cancelled") << true << 1 << both << QString() << 0;
    QTest::newRow("printer missing") << true << 2 << both << QStringLiteral("Drucker nicht gefunden!") << 1;
    QTest::newRow("unwritable file") << true << 3 << both << QStringLiteral("Drucken nicht möglich!") << 0;
}

// A cancelled dialog prints nothing and says nothing; a print that can't happen says so.
void KopfnotenformularTest::dialogEndings()
{
    QFETCH(bool, pageSetupConfirmed);
    QFETCH(int, printAnswer);
    QFETCH(QStringList, dialogs);
    QFETCH(QString, message);
    QFETCH(int, beeps);
    useSample();

    const QString unwritable = m_dir->filePath(QStringLiteral("fehlt/bogen.pdf"));
    m_services->pageSetupAnswers.enqueue(pageSetupConfirmed);
    const QList<FakePlatformServices::PrintAnswer> answers{
        FakePlatformServices::PrintAnswer::pdf(pdfPath()), FakePlatformServices::PrintAnswer::cancelled(),
        FakePlatformServices::PrintAnswer::invalidPrinter(), FakePlatformServices::PrintAnswer::pdf(unwritable)};
    m_services->printAnswers.enqueue(answers[printAnswer]);
    PrintKopfnotenformularWindow::instance()->PrintWindow(*m_record, true);

    QStringList kinds = shownKinds();
    QString shownMessage;
    if (kinds.size() > dialogs.size()) {
        shownMessage = m_services->shown.last().header;
        kinds.removeLast();
    }
    QCOMPARE(kinds, dialogs);
    QCOMPARE(shownMessage, message);
    QCOMPARE(m_services->beeps, beeps);
    QCOMPARE(QFile::exists(pdfPath()), pageSetupConfirmed && printAnswer == 0);
    QVERIFY(!QFile::exists(unwritable));
}

void KopfnotenformularTest::pageRange_data()
{
    QTest::addColumn<int>("from"); // 0: all pages
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("message"); // empty: the form is printed
    QTest::newRow("all pages") << 0 << 0 << QString();
    QTest::newRow("page 1") << 1 << 1 << QString();
    QTest::newRow("from page 1 on") << 1 << 3 << QString();
    QTest::newRow("behind the form") << 2 << 3
                                     << "Der Beurteilungsbogen hat nur eine Seite, der gewählte Bereich „Seiten 2 bis "
                                        "3“ liegt dahinter. Es wurde nichts gedruckt.";
    QTest::newRow("page 2 alone") << 2 << 2
                                  << "Der Beurteilungsbogen hat nur eine Seite, der gewählte Bereich „Seite 2“ liegt "
                                     "dahinter. Es wurde nichts gedruckt.";
}

// The form is one page: the dialog offers no range beyond it, and a range without it prints nothing.
void KopfnotenformularTest::pageRange()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, message);
    useSample();
    m_services->printAnswers.enqueue(FakePlatformServices::PrintAnswer::pdfPages(pdfPath(), from, to));
    PrintKopfnotenformularWindow::instance()->PrintWindow(*m_record, true);

    QCOMPARE(m_services->printPageCounts, QList<int>{1});
    if (message.isEmpty()) {
        QCOMPARE(shownKinds(), QStringList({"pagesetup", "print"}));
        QCOMPARE(pdfprobe::pageCount(pdfPath()), 1);
        QVERIFY(pdfprobe::text(pdfPath()).startsWith(QStringLiteral("Beurteilungsbogen für:")));
    } else {
        QCOMPARE(shownKinds(), QStringList({"pagesetup", "print", "ok"}));
        QCOMPARE(m_services->shown.constLast().header, QStringLiteral("Keine Seite gedruckt!"));
        QCOMPARE(m_services->shown.constLast().text, message);
        QVERIFY(!QFile::exists(pdfPath()));
    }
}

void KopfnotenformularTest::nameFitsTheTitleLine_data()
{
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("surname");
    QTest::addColumn<int>("size");          // the title's text size; 0: smaller than the form's 12, not below 8
    QTest::addColumn<QString>("shortened"); // the name cut in its middle, if any
    QTest::newRow("a name that fits") << "Anna"
                                      << "Berg" << 12 << "";
    QTest::newRow("shrunk to fit") << "Marie-Luise Josephine Charlotte Friederike Amalie"
                                   << "Ärgerlich-Übermaß" << 0 << "";
    QString longFirst;
    while (longFirst.size() < 100)
        longFirst += QStringLiteral("Jürgen-Günther-Björn-");
    longFirst.truncate(100);
    QTest::newRow("100-character first name") << longFirst << "Ärgerlich-Übermaß" << 8 << "first name";
    QString longSurname;
    while (longSurname.size() < 150)
        longSurname += QStringLiteral("Übermaß-");
    longSurname.truncate(150);
    QTest::newRow("150-character surname") << "Anna" << longSurname << 8 << "surname";
}

namespace {
// printed is original with its middle replaced by "…", at least one letter kept on each side and
// the front half no smaller than the back half.
bool isCutInTheMiddle(const QString& printed, const QString& original)
{
    const qsizetype cut = printed.indexOf(u'…');
    if (cut <= 0 || printed.count(u'…') != 1)
        return false;
    const QString front = printed.left(cut);
    const QString back = printed.mid(cut + 1);
    const int frontLetters = formdrawing::letterCount(front);
    const int backLetters = formdrawing::letterCount(back);
    return !back.isEmpty() && original.startsWith(front) && original.endsWith(back) &&
           (frontLetters == backLetters || frontLetters == backLetters + 1) && printed.size() < original.size();
}
} // namespace

// A name that fits keeps the title's place and size; a longer one shrinks the title, and then loses
// the middle of the first name, so the title ends inside the form with the whole surname.
void KopfnotenformularTest::nameFitsTheTitleLine()
{
    QFETCH(QString, firstName);
    QFETCH(QString, surname);
    QFETCH(int, size);
    QFETCH(QString, shortened);
    useSample();
    m_record->vorname = firstName;
    m_record->name = surname;
    m_services->printAnswers.enqueue(FakePlatformServices::PrintAnswer::pdf(pdfPath()));
    PrintKopfnotenformularWindow::instance()->PrintWindow(*m_record, true);

    const QString prefix = QStringLiteral("Beurteilungsbogen für: ");
    const QString line = pdfprobe::text(pdfPath()).section(u'\n', 0, 0);
    QVERIFY2(line.startsWith(prefix), qPrintable(line));
    const QString name = line.mid(prefix.size());
    const QString printedFirst = name.left(name.lastIndexOf(u' '));
    const QString printedSurname = name.mid(name.lastIndexOf(u' ') + 1);
    if (shortened.isEmpty()) {
        QCOMPARE(printedFirst, firstName);
        QCOMPARE(printedSurname, surname);
    } else if (shortened == QLatin1String("first name")) {
        QVERIFY2(isCutInTheMiddle(printedFirst, firstName), qPrintable(printedFirst));
        QCOMPARE(printedSurname, surname);
    } else {
        QCOMPARE(printedFirst, QStringLiteral("…"));
        QVERIFY2(isCutInTheMiddle(printedSurname, surname), qPrintable(printedSurname));
    }

    // The title's words: everything above the main categories' line.
    double left = 1e9;
    double right = 0;
    double height = 0;
    for (const pdfprobe::Word& word : pdfprobe::words(pdfPath())) {
        if (word.box.bottom() > kMargin + 27 + 5)
            continue;
        left = std::min(left, word.box.left());
        right = std::max(right, word.box.right());
        if (word.text == QLatin1String("Beurteilungsbogen"))
            height = word.box.height();
    }
    QVERIFY2(qAbs(left - (kMargin + 254)) <= 1, qPrintable(QString::number(left)));
    // The right-hand tables end at 763; a shortened title uses the line to there.
    QVERIFY2(right <= kMargin + 763, qPrintable(QString::number(right)));
    if (!shortened.isEmpty())
        QVERIFY2(right >= kMargin + 763 - 12, qPrintable(QString::number(right)));
    QFont font = QGuiApplication::font();
    font.setPixelSize(1000);
    const QFontMetricsF metrics(font);
    const double printedSize = height * 1000 / (metrics.ascent() + metrics.descent());
    if (size > 0)
        QVERIFY2(qAbs(printedSize - size) <= 0.5, qPrintable(QString::number(printedSize)));
    else
        QVERIFY2(printedSize > 8.5 && printedSize < 11.5, qPrintable(QString::number(printedSize)));
}

void KopfnotenformularTest::shortenedInTheMiddleKeepsLettersWhole_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("keep");
    QTest::addColumn<QString>("shortened");
    QTest::newRow("plain") << "Abcdefgh" << 4 << "Ab…gh";
    QTest::newRow("odd count keeps more in front") << "Abcdefgh" << 3 << "Ab…h";
    QTest::newRow("umlauts") << "ÄÖÜäöüß" << 3 << "ÄÖ…ß";
    QTest::newRow("combining marks") << QStringLiteral("A\u0308O\u0308U\u0308E\u0301") << 2
                                     << QStringLiteral("A\u0308…E\u0301");
    QTest::newRow("surrogate pairs") << QStringLiteral("\U0001F600\U0001F601\U0001F602\U0001F603") << 3
                                     << QStringLiteral("\U0001F600\U0001F601…\U0001F603");
    QTest::newRow("nothing kept") << "Abc" << 0 << "…";
    QTest::newRow("everything kept") << "Abc" << 3 << "Abc";
}

void KopfnotenformularTest::shortenedInTheMiddleKeepsLettersWhole()
{
    QFETCH(QString, text);
    QFETCH(int, keep);
    QFETCH(QString, shortened);
    QCOMPARE(formdrawing::shortenedInTheMiddle(text, keep), shortened);
}

void KopfnotenformularTest::fullDiskLeavesTheFileAsItWas_data()
{
    QTest::addColumn<bool>("existing");
    QTest::newRow("an earlier form of that name") << true;
    QTest::newRow("a new file") << false;
}

// A PDF that can't be written whole says so and why; an earlier file of that name stays, no empty
// file or temporary file is left behind.
void KopfnotenformularTest::fullDiskLeavesTheFileAsItWas()
{
    QFETCH(bool, existing);
    FullDiskPdf disk(QStringLiteral("bogen.pdf"), existing);
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.refusal()));
    QVERIFY(disk.fill());
    useSample();
    rateAll();
    m_services->printAnswers.enqueue(FakePlatformServices::PrintAnswer::pdf(disk.path()));
    PrintKopfnotenformularWindow::instance()->PrintWindow(*m_record, true);

    QCOMPARE(shownKinds(), QStringList({"pagesetup", "print", "ok"}));
    disk.verifyRefused(m_services->shown.constLast());
}

void KopfnotenformularTest::ratingWindowPrintItems_data()
{
    QTest::addColumn<bool>("withData");
    QTest::addColumn<int>("cancelAt"); // 0 none, 1 page setup, 2 print dialog
    QTest::newRow("filled") << true << 0;
    QTest::newRow("filled, print cancelled") << true << 2;
    QTest::newRow("blank") << false << 0;
    QTest::newRow("blank, page setup cancelled") << false << 1;
    QTest::newRow("blank, print cancelled") << false << 2;
}

// "Drucken..." keeps the form window hidden and alive; "Leerformular drucken..." shows it around
// the print and closes it, whatever the dialogs answer.
void KopfnotenformularTest::ratingWindowPrintItems()
{
    QFETCH(bool, withData);
    QFETCH(int, cancelAt);
    useSample();
    rateAll();
    m_services->pageSetupAnswers.enqueue(cancelAt != 1);
    m_services->printAnswers.enqueue(cancelAt == 2 ? FakePlatformServices::PrintAnswer::cancelled()
                                                   : FakePlatformServices::PrintAnswer::pdf(pdfPath()));

    QPointer<PrintKopfnotenformularWindow> window = PrintKopfnotenformularWindow::instance();
    QVERIFY(!window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("Kopfnoten"));
    WindowLog log;
    window->installEventFilter(&log);

    kopfnotenform::print(*m_record, withData);

    QCOMPARE(QFile::exists(pdfPath()), cancelAt == 0);
    if (withData) {
        QCOMPARE(log.events, QStringList());
        QVERIFY(PrintKopfnotenformularWindow::exists());
        QCOMPARE(PrintKopfnotenformularWindow::instance(), window.data());
        QVERIFY(!window->isVisible());
    } else {
        QCOMPARE(log.events, QStringList({"show", "close"}));
        // The whole template stands while the blank form prints.
        QCOMPARE(log.visibleControls, 438);
        // The grid's tinted header row in box 1, away from its title and bar.
        const double factor = log.shown.width() / 779.0;
        QCOMPARE(log.shown.pixelColor(int(80 * factor), int(61 * factor)), QColor(0xe8, 0xee, 0xf6));
        QVERIFY(!PrintKopfnotenformularWindow::exists());
        QTRY_VERIFY(window.isNull());
        QVERIFY(!PrintKopfnotenformularWindow::instance()->isVisible());
    }
    if (cancelAt == 0) {
        const QList<pdfprobe::Word> words = pdfprobe::words(pdfPath());
        QCOMPARE(countWords(words, QStringLiteral("X")) > 0, withData);
    }
}

void KopfnotenformularTest::badInputStillOnePage_data()
{
    QTest::addColumn<QList<CriterionRecord>>("records");
    QTest::addColumn<QString>("pupilName");
    QTest::addColumn<QList<Expected>>("expected");

    const QString longText = QStringLiteral("Lang") + QString(196, u'x');
    QTest::newRow("200-character names and texts")
        << QList<CriterionRecord>{{"A", "a", 1, longText}, {"A", "a", 2, "kurz"}} << longText
        << QList<Expected>{{longText, 28, 53 + 15 + 12, 8}, {"kurz", 28, 53 + 30 + 12, 8}, {"A", 20, 44, 11}};

    // Ten criteria under a, a fourth sub-category d, a third main category C.
    QList<CriterionRecord> crowded;
    for (int i = 1; i <= 10; ++i)
        crowded.append({"A", "a", i, QStringLiteral("Kriterium%1").arg(i)});
    crowded << CriterionRecord{"A", "b", 11, "Bee"} << CriterionRecord{"A", "c", 12, "Zeh"}
            << CriterionRecord{"A", "d", 13, "Dee"} << CriterionRecord{"B", "e", 14, "Eh"}
            << CriterionRecord{"C", "f", 15, "Eff"};
    QTest::newRow("crowded") << crowded << QStringLiteral("Berg")
                             << QList<Expected>{{"Kriterium10", 28, 53 + 150 + 12, 8},
                                                {"d", 24, 533 + 12, 9},
                                                {"Dee", 28, 533 + 27, 8},
                                                {"Eh", 428, 53 + 27, 8}};

    QTest::newRow("no criteria") << QList<CriterionRecord>{} << QStringLiteral("Berg")
                                 << QList<Expected>{{"Beurteilungsbogen", 254, 27, 12}};
}

// Odd libraries and pupils, all criteria unrated: one page, drawn where the layout puts it.
void KopfnotenformularTest::badInputStillOnePage()
{
    QFETCH(QList<CriterionRecord>, records);
    QFETCH(QString, pupilName);
    QFETCH(QList<Expected>, expected);
    const QString path = m_dir->filePath(QStringLiteral("fixture.vqd"));
    QVERIFY(criterionDatabase(path, records) != nullptr);
    openLibrary(path);
    m_record->vorname = pupilName;
    m_record->name = pupilName;

    m_services->printAnswers.enqueue(FakePlatformServices::PrintAnswer::pdf(pdfPath()));
    PrintKopfnotenformularWindow::instance()->PrintWindow(*m_record, true);

    QCOMPARE(pdfprobe::pageCount(pdfPath()), 1);
    const QList<pdfprobe::Word> words = pdfprobe::words(pdfPath());
    const QStringList lost = missing(words, expected);
    QVERIFY2(lost.isEmpty(), qPrintable(lost.join(QStringLiteral("; "))));
    QCOMPARE(countWords(words, QStringLiteral("X")), 0);
    if (records.isEmpty())
        QCOMPARE(pdfprobe::text(pdfPath()).simplified(), QStringLiteral("Beurteilungsbogen für: Berg Berg"));
}

QTEST_MAIN(KopfnotenformularTest)
#include "tst_kopfnotenformular.moc"

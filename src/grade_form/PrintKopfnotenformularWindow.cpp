#include "PrintKopfnotenformularWindow.h"
#include "ui_PrintKopfnotenformularWindow.h"

#include "App.h"
#include "FormDrawing.h"
#include "LayoutScale.h"
#include "LegacyText.h"
#include "PlatformServices.h"
#include "PrintOutput.h"
#include "Schueler.h"

#include <algorithm>
#include <QCloseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QPrinter>

namespace {
QPointer<PrintKopfnotenformularWindow> s_window;

// The form's unit: the row height and the width of a value column of the sub-category tables.
constexpr int kUnit = 15;
// The title line runs from its left end to the right edge of the right-hand tables.
constexpr int kTitleLeft = 254;
constexpr int kTitleRight = 20 + 400 + 342 + 1;
// A title too long for its line shrinks down to the size of the criterion texts, no further.
constexpr int kSmallestTitleSize = 8;

void showMessage(const QString& header, const QString& text)
{
    PlatformServices::current().okDialog(header, text, QStringLiteral("OK"), false);
}

// A line list of the store: one name per line, none for an empty text.
QStringList lineItems(const QString& list)
{
    return list.isEmpty() ? QStringList() : list.split(legacy::EndOfLine());
}
} // namespace

PrintKopfnotenformularWindow* PrintKopfnotenformularWindow::instance()
{
    if (!s_window)
        s_window = new PrintKopfnotenformularWindow;
    return s_window;
}

bool PrintKopfnotenformularWindow::exists()
{
    return !s_window.isNull();
}

PrintKopfnotenformularWindow::PrintKopfnotenformularWindow()
    : QWidget(nullptr), m_ui(new Ui::PrintKopfnotenformularWindow)
{
    m_ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    Layout();
    CreateControls();
}

PrintKopfnotenformularWindow::~PrintKopfnotenformularWindow()
{
    delete m_ui;
}

// A document window with close and minimise boxes, not resizable, hidden until shown.
void PrintKopfnotenformularWindow::Layout()
{
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    m_scale = layoutscale::factorFor(this);
    setMinimumSize(0, 0);
    setFixedSize(layoutscale::scaled(779, m_scale), layoutscale::scaled(539, m_scale));
}

void PrintKopfnotenformularWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    // Closed means gone: the accessor makes a new window next time, even before this one is deleted.
    if (event->isAccepted() && s_window == this)
        s_window = nullptr;
}

void PrintKopfnotenformularWindow::printFromRatingWindow(const Schueler& s, bool withData)
{
    if (withData) {
        instance()->PrintWindow(s, true);
        return;
    }
    QPointer<PrintKopfnotenformularWindow> window = instance();
    // The form is large: centred on the screen, as much of it shows as the screen allows.
    if (const QScreen* screen = window->screen()) {
        QRect frame(QPoint(0, 0), window->size());
        frame.moveCenter(screen->availableGeometry().center());
        const QPoint corner = screen->availableGeometry().topLeft();
        window->move(std::max(frame.left(), corner.x()), std::max(frame.top(), corner.y()));
    }
    window->show();
    window->PrintWindow(s, false);
    if (window)
        window->close();
}

void PrintKopfnotenformularWindow::PrintWindow(const Schueler& s, bool withData)
{
    PlatformServices& services = PlatformServices::current();
    // New settings for every print: nothing of an earlier page setup survives.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    // Named before the dialogs: the print queue, the PDF's title and the print-to-file name say whose form it is.
    printer.setDocName(documentName(s, withData));
    if (!services.pageSetupDialog(printer, nullptr))
        return;
    // One page: the dialog's range offers that page alone.
    switch (services.printDialog(printer, nullptr, 1)) {
    case PlatformServices::PrintChoice::Cancelled:
        return;
    case PlatformServices::PrintChoice::PrinterMissing:
        services.beep();
        showMessage(QStringLiteral("Drucker nicht gefunden!"),
                    QStringLiteral("Der Drucker wurde nicht gefunden oder es ist keiner eingestellt!"));
        return;
    case PlatformServices::PrintChoice::Print:
        break;
    }

    PrintOutput output(printer);
    if (!output.wantsPage(1)) {
        showMessage(QStringLiteral("Keine Seite gedruckt!"),
                    output.nothingInRangeText(QStringLiteral("Der Beurteilungsbogen"), 1));
        return;
    }
    QPainter g;
    QString cause;
    bool printed = output.nextSheet(g);
    if (printed) {
        drawForm(g, s, withData);
        printed = output.finish(g, &cause);
    }
    if (!printed) {
        QString text = QStringLiteral("Der Beurteilungsbogen konnte nicht gedruckt werden: „%1“ lässt sich nicht "
                                      "beschreiben")
                           .arg(output.target());
        if (!cause.isEmpty())
            text += QStringLiteral(" (%1)").arg(cause);
        showMessage(QStringLiteral("Drucken nicht möglich!"), text + u'.');
    }
}

QString PrintKopfnotenformularWindow::documentName(const Schueler& s, bool withData)
{
    if (!withData)
        return QStringLiteral("Kopfnoten Leerformular");
    QStringList names;
    for (const QString& part : {s.name.trimmed(), s.vorname.trimmed()})
        if (!part.isEmpty())
            names.append(part);
    if (names.isEmpty())
        return QStringLiteral("Kopfnoten");
    return QStringLiteral("Kopfnoten ") + names.join(QStringLiteral(", "));
}

void PrintKopfnotenformularWindow::drawForm(QPainter& g, const Schueler& s, bool withData)
{
    using namespace formdrawing;
    const int h = kUnit;
    begin(g);

    const QString prefix = QStringLiteral("Beurteilungsbogen für: ");
    if (withData)
        drawTitle(g, prefix, s.vorname, s.name, whole(h * 4 / 5.0));
    else {
        setTextSize(g, whole(h * 4 / 5.0));
        drawText(g, kTitleLeft, 27, prefix);
    }

    App* app = App::instance();
    if (!app)
        return;
    const QStringList mainCats = lineItems(app->GetKopfnotenMainCats());
    for (qsizetype i = 1; i <= mainCats.size(); ++i) {
        const QString& mainCat = mainCats.at(i - 1);
        const int left = whole(20 + double(i - 1) * 400);
        const int t = whole(h * 0.75);
        setTextSize(g, t);
        drawText(g, left, 53 - t + 2, mainCat);
        if (withData)
            PrintRatingBar(g, left + 130, 53 - t - 6, 212, 14, s.getRating(mainCat, QString(), QString()), 4,
                           whole(t * 7 / 12.0));
        const QStringList subCats = lineItems(app->GetKopfnotenSubCats(mainCat));
        for (qsizetype j = 1; j <= subCats.size(); ++j)
            PrintSubTable(g, left, whole(53 + double(j - 1) * 160), 342, h, s, mainCat, subCats.at(j - 1), withData);
    }
}

void PrintKopfnotenformularWindow::drawTitle(QPainter& g, const QString& prefix, const QString& firstName,
                                             const QString& surname, int size)
{
    using namespace formdrawing;
    const auto fits = [&g](const QString& text) { return stringWidth(g, text) <= kTitleRight - kTitleLeft; };
    const auto title = [&prefix](const QString& first, const QString& last) { return prefix + first + u' ' + last; };
    QString text = title(firstName, surname);
    for (setTextSize(g, size); !fits(text) && size > kSmallestTitleSize;)
        setTextSize(g, --size);
    // Still too long: the first name gives way in its middle, so the surname prints whole; only a
    // surname that fills the line alone is cut as well.
    if (!fits(text) && !firstName.isEmpty())
        text = longestFitting(
            firstName, [&](const QString& first) { return title(first, surname); }, fits);
    if (text.isEmpty() || !fits(text)) {
        const QString first = firstName.isEmpty() ? firstName : QStringLiteral("…");
        text = longestFitting(
            surname, [&](const QString& last) { return title(first, last); }, fits);
        if (text.isEmpty())
            text = title(first, QStringLiteral("…"));
    }
    drawText(g, kTitleLeft, 27, text);
}

void PrintKopfnotenformularWindow::PrintSubTable(QPainter& g, int x, int y, int w, int h, const Schueler& s,
                                                 const QString& mainCat, const QString& subCat, bool withData)
{
    using namespace formdrawing;
    const QString sgns = s.getSGNs2Cat(mainCat, subCat);
    const QStringList groups = sgns.isEmpty() ? QStringList() : sgns.split(u'|');
    const int n = int(groups.size());
    const int headingBaseline = y + h - 3;
    // Value column k (1 "G", 2 to 6 the ratings "--" to "++") starts here.
    const auto columnLeft = [&](int k) { return x + w - (7 - k) * h; };
    const auto drawCentred = [&](int k, int baseline, const QString& text) {
        drawText(g, whole(columnLeft(k) + (h - stringWidth(g, text)) / 2), baseline, text);
    };

    const int t = whole(h / 2.0 + 2);
    setTextSize(g, t);
    setBold(g, true);
    drawText(g, x + 4, headingBaseline, subCat);
    // Drawn while bold is on: its labels are bold too.
    if (withData)
        PrintRatingBar(g, x + 114, y + 2, 128, 12, s.getRating(mainCat, subCat, QString()), 4, whole(t * 3 / 4.0));

    setTextSize(g, whole(h / 2.0 + 1));
    drawCentred(1, headingBaseline, QStringLiteral("G"));
    const QString headings = QStringLiteral("--,-,o,+,++");
    for (int k = 2; k <= 6; ++k) {
        setBold(g, true);
        drawCentred(k, headingBaseline, legacy::NthField(headings, QStringLiteral(","), k - 1));
    }
    setBold(g, false);

    for (int r = 1; r <= n; ++r) {
        const QString& sgn = groups.at(r - 1);
        const QString text = s.getSatz2SGN(sgn);
        const double rating = s.getRating(mainCat, subCat, sgn);
        const double weight = s.getGewicht(mainCat, subCat, sgn);
        const int baseline = y + h * (r + 1) - 3;
        setTextSize(g, whole(h / 2.0 + 1));
        drawText(g, x + 8, baseline, text);
        drawCentred(1, baseline, legacy::Str(weight));
        if (withData && rating > 0) {
            setTextSize(g, whole(h / 2.0 + 3));
            const QString mark = QStringLiteral("X");
            drawText(g, whole((x + w) - (6 - rating) * h + (h - stringWidth(g, mark)) / 2), baseline, mark);
        }
        drawLine(g, x, y + h * r, x + w, y + h * r);
    }
    for (int m = 1; m <= 6; ++m)
        drawLine(g, x + w - m * h, y, x + w - m * h, y + h * (n + 1));
    drawRect(g, x, y, w + 1, h * (n + 1) + 2);
}

void PrintKopfnotenformularWindow::PrintRatingBar(QPainter& g, int x, int y, int w, int h, double value, int segments,
                                                  int labelSize)
{
    formdrawing::drawResultBar(g, x, y, w, h, value, segments, labelSize);
}

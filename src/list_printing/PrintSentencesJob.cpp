// The print job of the sentence-list printer: collect the chosen blocks, then print them page by page.
#include "PrintSentencesWindow.h"
#include "ui_PrintSentencesWindow.h"

#include "App.h"
#include "LegacyText.h"
#include "PlatformServices.h"
#include "PrintOutput.h"
#include "SentenceDatabase.h"
#include "SentenceListPages.h"
#include "SentenceStore.h"

#include <QApplication>
#include <QFileInfo>
#include <QLocale>
#include <QPainter>
#include <QPrinter>

namespace {
// Page margin in points.
constexpr int kPaperMargin = 40;
// The two heading lines of every block in the list.
const QString kClassHeading = QStringLiteral("Klasse: ");
const QString kLevelHeading = QStringLiteral("Stufe: ");

void showMessage(const QString& header, const QString& text)
{
    if (App* app = App::instance())
        app->ShowOKDialog(header, text, QStringLiteral("OK"));
    else
        PlatformServices::current().okDialog(header, text, QStringLiteral("OK"), false);
}
} // namespace

void PrintSentencesWindow::PrintSelectedCats()
{
    m_ui->CancelButton->hide();
    m_ui->PrintButton->hide();
    PlatformServices& services = PlatformServices::current();

    // New settings for every job: the page setup starts from the defaults each time.
    QPrinter printer(QPrinter::HighResolution);
    // Named before the dialogs: the print queue, the PDF's title and the print-to-file name say what it is.
    printer.setDocName(documentName());
    if (!services.pageSetupDialog(printer, this)) {
        endJob();
        return;
    }

    InitPrintContainer();
    RangeListBox* list = m_ui->CatListBox;
    QProgressBar* bar = m_ui->PrintProgressBar;
    const int rows = list->topLevelItemCount();
    if (rows > 0) {
        bar->setMaximum(rows);
        bar->show();
        const auto chosen = [&](int row) {
            return list->topLevelItem(row - 1)->isSelected() && row <= m_ranges.size();
        };
        // Every chosen block of all levels in one read for each class, not a query per row and
        // level: each such query reads the whole library, and a large one took minutes.
        QList<SentenceStore::BlockRequest> requests;
        for (int i = 1; i <= rows; ++i) {
            if (!chosen(i))
                continue;
            const PrintRange& range = m_ranges.at(i - 1);
            for (int level = 0; level <= 5; ++level)
                requests.append(
                    {{range.superCategory, range.category, range.subCategory}, level, legacy::Val(range.startClass)});
        }
        App* app = App::instance();
        const auto blocks = app ? app->store().numberedBlocks(requests, pUseDuSentences)
                                : std::optional<QStringList>(QStringList(requests.size()));
        if (!blocks) {
            // A list with holes would pass for the whole library: nothing is printed.
            showMessage(QStringLiteral("Datenbank nicht lesbar!"),
                        QStringLiteral("Die Datenbank mit den Formulierungshilfen konnte nicht gelesen werden. ") +
                            app->lastReadFailureText());
            endJob();
            return;
        }
        qsizetype next = 0;
        for (int i = 1; i <= rows; ++i) {
            if (!chosen(i))
                continue;
            const PrintRange& range = m_ranges.at(i - 1);
            const int firstClass = legacy::Val(range.startClass);
            const int lastClass = legacy::Val(range.endClass);
            const QString path = range.superCategory + QStringLiteral(" : ") + range.category + QStringLiteral(" : ") +
                                 range.subCategory;
            for (int level = 0; level <= 5; ++level) {
                const QString& variants = blocks->at(next++);
                if (!variants.isEmpty())
                    InsertIntoPrintContainer(firstClass, lastClass, path, level, variants);
            }
            bar->setValue(i);
            bar->repaint();
        }
        // Plain text: a sentence holding markup prints as written.
        m_ui->PrintContainerField->setPlainText(pTempPrintContainer);
    }
    bar->setMaximum(0);
    bar->repaint();
    // The busy bar has nothing to do while the print dialog waits for the teacher.
    bar->hide();

    switch (services.printDialog(printer, nullptr)) {
    case PlatformServices::PrintChoice::Cancelled:
        endJob();
        return;
    case PlatformServices::PrintChoice::PrinterMissing:
        services.beep();
        showMessage(QStringLiteral("Drucker nicht gefunden!"),
                    QStringLiteral("Der Drucker wurde nicht gefunden oder es ist keiner eingestellt!"));
        endJob();
        return;
    case PlatformServices::PrintChoice::Print:
        break;
    }

    pPaperMargin = kPaperMargin;
    PrintOutput output(printer);
    QString cause;
    int pageCount = 0;
    if (!printPages(output, &pageCount, &cause)) {
        QString text = QStringLiteral("Die Satzliste konnte nicht gedruckt werden: „%1“ lässt sich nicht beschreiben")
                           .arg(output.target());
        if (!cause.isEmpty())
            text += QStringLiteral(" (%1)").arg(cause);
        showMessage(QStringLiteral("Drucken nicht möglich!"), text + u'.');
    } else if (pageCount > 0 && output.sheets() == 0) {
        showMessage(QStringLiteral("Keine Seite gedruckt!"),
                    output.nothingInRangeText(QStringLiteral("Die Satzliste"), pageCount));
    }
    endJob();
}

bool PrintSentencesWindow::printPages(PrintOutput& output, int* pageCount, QString* errorText)
{
    *pageCount = 0;
    const QString text = m_ui->PrintContainerField->toPlainText();
    if (text.isEmpty())
        return true; // nothing collected: no page
    QPainter painter;

    // The painter's units are points: pixel sizes here are point sizes on paper.
    QFont header = QApplication::font();
    header.setPixelSize(10);
    QFont body = m_ui->PrintContainerField->font();
    body.setPixelSize(11);
    // A block's criterion and level lines stay with its first sentence.
    const auto heading = [](const QString& line) {
        return line.startsWith(kClassHeading) || line.startsWith(kLevelHeading);
    };
    SentenceListPages pages(text, body, header, output.printablePointSize(), pPaperMargin, pageHeader(), heading);
    // Pages outside the dialog's range are laid out but not drawn: every page keeps its number.
    for (int pageNumber = 1; !pages.atEnd(); ++pageNumber) {
        *pageCount = pageNumber;
        if (!output.wantsPage(pageNumber)) {
            pages.skipPage();
        } else if (output.nextSheet(painter)) {
            pages.drawNextPage(painter, pageNumber);
        } else {
            if (painter.isActive())
                painter.end();
            return false;
        }
        if (output.wantsNoPageAfter(pageNumber))
            break;
    }
    if (output.sheets() == 0)
        return true; // the range lies behind the last page
    return output.finish(painter, errorText);
}

void PrintSentencesWindow::endJob()
{
    m_ui->PrintProgressBar->hide();
    m_ui->PrintProgressBar->repaint();
    m_ui->CancelButton->show();
    m_ui->PrintButton->show();
}

QString PrintSentencesWindow::documentName() const
{
    if (App* app = App::instance(); app && app->pSentenceDB)
        return QStringLiteral("Satzliste ") + QFileInfo(app->pSentenceDB->databaseFile()).completeBaseName();
    return QStringLiteral("Satzliste");
}

QStringList PrintSentencesWindow::pageHeader() const
{
    QString first = QStringLiteral("KV Satzpult");
    if (App* app = App::instance(); app && app->pSentenceDB)
        first += QStringLiteral(" · Satzliste aus ") + QFileInfo(app->pSentenceDB->databaseFile()).fileName();
    return {first, QStringLiteral("© Ostrelin Software · www.ostrelin.de")};
}

void PrintSentencesWindow::InsertIntoPrintContainer(int firstClass, int lastClass, const QString& criterionPath,
                                                    int level, const QString& variants)
{
    const QString& eol = legacy::EndOfLine();
    pTempPrintContainer +=
        kClassHeading + QString::number(firstClass) + u'-' + QString::number(lastClass) + QStringLiteral("  ");
    pTempPrintContainer += criterionPath + eol + kLevelHeading + QString::number(level) + eol;
    pTempPrintContainer += variants + eol + eol;
}

void PrintSentencesWindow::InitPrintContainer()
{
    const QDate date = m_printDate.isNull() ? QDate::currentDate() : m_printDate;
    const QString& eol = legacy::EndOfLine();
    pTempPrintContainer = QStringLiteral("SATZLISTENDRUCK Korvenal") + eol;
    pTempPrintContainer += QStringLiteral("Datum: ") +
                           QLocale(QLocale::German, QLocale::Germany).toString(date, QLocale::LongFormat) + eol + eol;
    m_ui->PrintContainerField->clear();
}

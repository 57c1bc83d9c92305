/*
 * Keeps one live sentence-list print window and fills it from the open sentence library. The
 * constructor sets up the form, scales it, anchors its controls and reads the list at once, so
 * each new instance reads the library again. BuildCatList gives the ranges both as m_ranges and as
 * the text in pPrintCategories, and FillCatListBox shows them in the range list. Closing deletes
 * the window and so empties s_window.
 */
#include "PrintSentencesWindow.h"
#include "ui_PrintSentencesWindow.h"

#include "Anchoring.h"
#include "App.h"
#include "FormScale.h"
#include "LegacyText.h"
#include "SentenceDatabase.h"

#include <QPointer>
#include <QSqlQuery>

namespace {
// Goes null by itself when the window deletes itself on close, which is how instance() knows to
// build a new one and exists() answers false.
QPointer<PrintSentencesWindow> s_window;

// The designed size of the window in the old platform's points.
constexpr QSize kDesignedSize(482, 318);
constexpr QSize kDesignedMinimum(300, 250);

const QColor kEvenRow(0xFA, 0xFA, 0xE6);
const QColor kOddRow(0xE6, 0xFA, 0xE6);
} // namespace

PrintSentencesWindow* PrintSentencesWindow::instance()
{
    if (!s_window)
        s_window = new PrintSentencesWindow;
    return s_window;
}

bool PrintSentencesWindow::exists()
{
    return !s_window.isNull();
}

PrintSentencesWindow::PrintSentencesWindow() : QDialog(nullptr), m_ui(new Ui::PrintSentencesWindow)
{
    m_ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    // A modal window that its opener shows without waiting for it.
    setWindowModality(Qt::ApplicationModal);
    setSizeGripEnabled(false);

    m_ui->CatListBox->setHeaderLabels(
        {QStringLiteral("Klasse von"), QStringLiteral("bis"), QStringLiteral("Kategorie"), QStringLiteral("Bereich")});
    // Scaling comes first because the column shares read the list's viewport width, and Anchoring
    // records the geometry in place as the designed one; anchored before scaling, the next resize
    // would place controls from their unscaled positions.
    scaleToScreen();
    m_ui->CatListBox->setColumnShares({0.15, 0.10, 0.30, 0.45});
    Anchoring::install(this);

    connect(m_ui->PushButton1, &QPushButton::clicked, this, &PrintSentencesWindow::PushButton1_Action);
    connect(m_ui->PushButton2, &QPushButton::clicked, this, &PrintSentencesWindow::PushButton2_Action);
    connect(m_ui->PrintButton, &QPushButton::clicked, this, &PrintSentencesWindow::PrintButton_Action);
    connect(m_ui->CancelButton, &QPushButton::clicked, this, &PrintSentencesWindow::CancelButton_Action);

    Event_Open();
}

PrintSentencesWindow::~PrintSentencesWindow()
{
    delete m_ui;
}

// The form is laid out in points of the old layout: the window keeps its physical size.
void PrintSentencesWindow::scaleToScreen()
{
    const FormScale scale = FormScale::forWidget(this);
    scale.applyFormFonts(this);
    scale.scaleChildren(this);
    setMinimumSize(scale.scaled(kDesignedMinimum));
    resize(scale.scaled(kDesignedSize));
}

void PrintSentencesWindow::Event_Open()
{
    m_ranges = BuildCatList();
    FillCatListBox(m_ranges);
}

QList<PrintSentencesWindow::PrintRange> PrintSentencesWindow::BuildCatList()
{
    QList<PrintRange> ranges;
    QStringList lines;
    App* app = App::instance();
    // Without an app, a library or a connection, both the range list and pPrintCategories come out
    // empty.
    if (app && app->pSentenceDB && app->pSentenceDB->isConnected()) {
        QSqlQuery q = app->pSentenceDB->SQLSelect(
            QStringLiteral("SELECT Startklasse, Endklasse, Oberkategorie, Kategorie, Subkategorie, Nr FROM Saetze "
                           "WHERE Note < 2 ORDER BY Startklasse, Endklasse, Nr"));
        // A query that failed to run is not active, so the loop ends at once.
        while (q.isActive() && q.next()) {
            PrintRange range{SentenceDatabase::textOf(q.value(0)), SentenceDatabase::textOf(q.value(1)),
                             SentenceDatabase::textOf(q.value(2)), SentenceDatabase::textOf(q.value(3)),
                             SentenceDatabase::textOf(q.value(4))};
            // Only ranges inside the classes 1 to 10 are listed; a reversed range passes.
            if (legacy::Val(range.startClass) < 1 || legacy::Val(range.endClass) > 10)
                continue;
            lines.append(range.startClass + u'\\' + range.endClass + u'\\' + range.superCategory + u'\\' +
                         range.category + QStringLiteral(" : ") + range.subCategory);
            ranges.append(range);
        }
    }
    // The lines are joined with no line end after the last one.
    pPrintCategories = lines.join(legacy::EndOfLine());
    return ranges;
}

void PrintSentencesWindow::FillCatListBox(const QList<PrintRange>& ranges)
{
    // An empty range list returns before clear(), so any rows already shown stay.
    if (ranges.isEmpty())
        return;
    RangeListBox* list = m_ui->CatListBox;
    list->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(ranges.size());
    for (const PrintRange& range : ranges) {
        auto* item = new QTreeWidgetItem({range.startClass, range.endClass, range.superCategory,
                                          range.category + QStringLiteral(" : ") + range.subCategory});
        item->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(1, Qt::AlignCenter);
        // The colours belong to row positions.
        const QColor colour = items.size() % 2 == 0 ? kEvenRow : kOddRow;
        // items.size() is the index of the row being built: row 0 gets kEvenRow, row 1 kOddRow,
        // row 2 kEvenRow again, in all four columns.
        for (int column = 0; column < 4; ++column)
            item->setBackground(column, colour);
        items.append(item);
    }
    list->addTopLevelItems(items);
    // The list opens with no row selected and no current row, so RangeListBox's last-row rule
    // stays inactive until the user selects one.
    list->clearSelection();
    list->setCurrentItem(nullptr);
}

void PrintSentencesWindow::PushButton1_Action()
{
    // clearSelection goes straight to the selection model and bypasses
    // RangeListBox::selectionCommand, so this button can empty the selection where clicks cannot.
    m_ui->CatListBox->clearSelection();
}

void PrintSentencesWindow::PushButton2_Action()
{
    m_ui->CatListBox->selectAll();
}

void PrintSentencesWindow::PrintButton_Action()
{
    PrintSelectedCats();
}

void PrintSentencesWindow::CancelButton_Action()
{
    // With WA_DeleteOnClose set, this deletes the window.
    close();
}

// The rating transfer: the sentences that belong to the ratings of the selected rows, formed for the
// pupil, handed to the target application or dragged out.
#include "HeadRatingWindow.h"

#include "App.h"
#include "ClosedHand.h"
#include "PlatformServices.h"
#include "PreferencesClass.h"
#include "RatingCell.h"
#include "RatingResultCell.h"
#include "Schueler.h"
#include "TransferButton.h"
#include "ui_HeadRatingWindow.h"

#include <QDrag>
#include <QMimeData>

void HeadRatingWindow::connectTransfer()
{
    TransferButton* transfer = m_ui->TransferNumListButton;
    // A click transfers through DoTransfer, which computes the text once; only a held press that
    // becomes a drag asks for the text here.
    transfer->setTextProvider([this] { return getTransferSentences(); });
    connect(transfer, &TransferButton::transferRequested, this, &HeadRatingWindow::TransferNumListButton_Action);
    transfer->setDragCursor(closedHandCursor());
    m_ui->KatListBox->setRowDragHandler([this](QDrag* drag, int row) { return KatListBox_DragRow(drag, row); });
}

namespace {
// What a row's cell in the rating column says about the row.
struct RowKeys
{
    QString mainCat;
    QString subCat;
    QString sgn;             // a criterion row's own number
    bool isCategory = false; // a header row: its numbers are its category's
};

RowKeys rowKeys(const KopfnotenListBox* list, int row)
{
    const CustomListboxCell* cell = list->cellAt(list->rowAt(row), KopfnotenListBox::kCellColumn);
    if (const auto* result = dynamic_cast<const RatingResultCell*>(cell))
        return {result->pMainCat, result->pSubCat, QString(), true};
    if (const auto* rating = dynamic_cast<const RatingCell*>(cell))
        return {rating->pMainCat, rating->pSubCat, rating->pSGN, false};
    return {};
}
} // namespace

QString HeadRatingWindow::getMainCat2Row(int row) const
{
    return rowKeys(m_ui->KatListBox, row).mainCat;
}

QString HeadRatingWindow::getSubCat2Row(int row) const
{
    return rowKeys(m_ui->KatListBox, row).subCat;
}

QString HeadRatingWindow::getSGNs2Row(int row) const
{
    const RowKeys keys = rowKeys(m_ui->KatListBox, row);
    if (keys.isCategory)
        return s ? s->getSGNs2Cat(keys.mainCat, keys.subCat) : QString();
    return keys.sgn;
}

QString HeadRatingWindow::getTransferSentences(int row)
{
    return rowTransferText(row, nullptr).value_or(QString());
}

std::optional<QString> HeadRatingWindow::rowTransferText(int row, QSet<int>* handedOn)
{
    App* app = App::instance();
    const bool useDu = app && app->pPrefs && app->pPrefs->pUseDuSentences;
    if (!s || !app)
        return QString();
    const bool male = s->getGeschlecht() == 0;
    const QString firstName = s->getVorname();
    const QString mainCat = getMainCat2Row(row);
    const QString subCat = getSubCat2Row(row);
    const QStringList numbers = getSGNs2Row(row).split(u'|', Qt::SkipEmptyParts);
    if (numbers.isEmpty()) {
        PlatformServices::current().beep();
        PlatformServices::current().beep();
        return QString();
    }
    QString text;
    bool anyLeft = false;
    for (const QString& sgn : numbers) {
        if (handedOn) {
            // A category row and its criterion rows name the same record rows.
            const int criterion = s->findIndex(mainCat, subCat, sgn);
            if (criterion >= 0 && handedOn->contains(criterion))
                continue;
            if (criterion >= 0)
                handedOn->insert(criterion);
        }
        anyLeft = true;
        const int rating = int(s->getRating(mainCat, subCat, sgn));
        if (rating >= 1 && s->getUebernahme(mainCat, subCat, sgn)) {
            const QString sentence = app->getKopfnotenSentence(sgn, rating, male, useDu);
            if (!sentence.isEmpty())
                text += sentence + u' ';
        }
    }
    if (!anyLeft)
        return std::nullopt;
    // The Du sentences go out as they stand: no name, no choice of wording.
    if (!useDu)
        text = app->KV_formSentence(text, male, firstName);
    return text;
}

QString HeadRatingWindow::getTransferSentences()
{
    QString text;
    QSet<int> handedOn;
    const QList<QTreeWidgetItem*> rows = m_ui->KatListBox->rowsInOrder();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (!rows.at(i)->isSelected())
            continue;
        if (const std::optional<QString> rowText = rowTransferText(int(i), &handedOn))
            text += *rowText + u' ';
    }
    return text;
}

void HeadRatingWindow::DoTransfer()
{
    // An empty text goes out too; the transfer reports nothing back worth acting on.
    if (App* app = App::instance())
        app->TransferSentence(getTransferSentences(), this);
}

void HeadRatingWindow::TransferNumListButton_Action()
{
    DoTransfer();
}

bool HeadRatingWindow::_TransferMenuItem_Action()
{
    DoTransfer();
    return false;
}

bool HeadRatingWindow::KatListBox_DragRow(QDrag* drag, int row)
{
    // That row alone, without the list's separating blank; an empty text is dragged as well.
    drag->mimeData()->setText(getTransferSentences(row));
    setClosedHandCursor(drag);
    return true;
}

#pragma once
#include "SentenceListPrinterLink.h"

#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>

namespace Ui {
class PrintSentencesWindow;
}
class PrintOutput;

// "Satzlistendruck": lists every criterion of the sentence library with its class range and
// prints the numbered sentences of the chosen ones page by page. One instance at a time; closing
// the window ends it, and the next opening reads the library again.
class PrintSentencesWindow final : public QDialog, public SentenceListPrinterLink
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PrintSentencesWindow)
public:
    // The one instance, made (and its list read from the open library) when there is none.
    static PrintSentencesWindow* instance();
    static bool exists();
    ~PrintSentencesWindow() override;

    // One listed range: a criterion and its class range, kept as the library gives them, so
    // printing never has to take the displayed text apart again.
    struct PrintRange
    {
        QString startClass; // as the database gives it
        QString endClass;
        QString superCategory;
        QString category;
        QString subCategory;
    };

    QString pPrintCategories;    // the range list as text, one "start\end\super\category : sub" line per range
    QString pTempPrintContainer; // the print text of the last job
    bool pUseDuSentences = false;
    int pPaperMargin = 0;

    // SentenceListPrinterLink
    QWidget* widget() override { return this; }
    void setUseDuSentences(bool useDu) override { pUseDuSentences = useDu; }

    // The print job of "Drucken".
    void PrintSelectedCats();
    void InsertIntoPrintContainer(int firstClass, int lastClass, const QString& criterionPath, int level,
                                  const QString& variants);
    void InitPrintContainer();

    // The date the print text carries; a null date means today (tests fix it).
    void setPrintDate(const QDate& date) { m_printDate = date; }
    // The two lines at the top of every printed page.
    QStringList pageHeader() const;
    // The print job's name: "Satzliste" and the library's name.
    QString documentName() const;

private:
    PrintSentencesWindow();
    void Event_Open();
    QList<PrintRange> BuildCatList();
    void FillCatListBox(const QList<PrintRange>& ranges);
    void PushButton1_Action();
    void PushButton2_Action();
    void PrintButton_Action();
    void CancelButton_Action();
    void scaleToScreen();
    // Draws the pages of the collected text that the print dialog asked for; false when they did not
    // reach the printer or the PDF file whole, with the reason in errorText where one is known.
    // pageCount: the list's pages up to the last one asked for.
    bool printPages(PrintOutput& output, int* pageCount, QString* errorText);
    void endJob();

    Ui::PrintSentencesWindow* m_ui;
    QList<PrintRange> m_ranges;
    QDate m_printDate;
};

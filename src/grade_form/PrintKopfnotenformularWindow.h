#pragma once
#include <QString>
#include <QWidget>

namespace Ui {
class PrintKopfnotenformularWindow;
}
class QPainter;
class Schueler;

// "Kopfnoten": the conduct-grade form window. It prints one pupil's form, filled or blank, on one
// landscape page drawn at fixed positions in points. One instance at a time, hidden unless a blank
// form is being printed; closing it ends the instance and the next use of the accessor makes a new one.
// Its body (the window itself) is where the on-screen template of the form stands.
class PrintKopfnotenformularWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PrintKopfnotenformularWindow)
public:
    // The one instance, made hidden when there is none.
    static PrintKopfnotenformularWindow* instance();
    static bool exists();
    ~PrintKopfnotenformularWindow() override;

    // What the rating window's print items do: the filled form keeps the window hidden; the blank
    // form shows the window while it prints and closes it afterwards, also when a dialog is cancelled.
    static void printFromRatingWindow(const Schueler& s, bool withData);

    // Page setup (landscape) and print dialog, then the form on one page. A cancelled dialog prints
    // nothing and says nothing. The record is only read.
    void PrintWindow(const Schueler& s, bool withData);

    // The whole page on g, whose units are points. Categories come from the open sentence library.
    static void drawForm(QPainter& g, const Schueler& s, bool withData);
    // One sub-category table with its top left corner at (x, y), w wide, rows and value columns h.
    static void PrintSubTable(QPainter& g, int x, int y, int w, int h, const Schueler& s, const QString& mainCat,
                              const QString& subCat, bool withData);
    // One result bar; leaves the colour at #333333 and the text size at labelSize.
    static void PrintRatingBar(QPainter& g, int x, int y, int w, int h, double value, int segments, int labelSize);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    PrintKopfnotenformularWindow();
    // Window geometry of the old layout, scaled so the window keeps its physical size.
    void Layout();

    Ui::PrintKopfnotenformularWindow* m_ui;
};

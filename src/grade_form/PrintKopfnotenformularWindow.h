#pragma once
#include <QMap>
#include <QString>
#include <QWidget>
#include <utility>

namespace Ui {
class PrintKopfnotenformularWindow;
}
class QLabel;
class QPainter;
class Schueler;

// "Kopfnoten": the conduct-grade form window. It prints one pupil's form, filled or blank, on one
// landscape page drawn at fixed positions in points. One instance at a time, hidden unless a blank
// form is being printed; closing it ends the instance and the next use of the accessor makes a new one.
// Its body carries the on-screen template of the form: the heading, two main categories with a
// result bar each and six sub-category boxes of nine rows, built in code from the layout's tables.
// The print never reads the template, and nothing in the program fills it.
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
    // The print job's name: "Kopfnoten Name, Vorname", or the blank form's.
    static QString documentName(const Schueler& s, bool withData);

    // The whole page on g, whose units are points. Categories come from the open sentence library.
    static void drawForm(QPainter& g, const Schueler& s, bool withData);
    // "Beurteilungsbogen für: " and the pupil's name on the title line, in size where it fits,
    // smaller or shortened where the name is too long for it.
    static void drawTitle(QPainter& g, const QString& prefix, const QString& firstName, const QString& surname,
                          int size);
    // One sub-category table with its top left corner at (x, y), w wide, rows and value columns h.
    static void PrintSubTable(QPainter& g, int x, int y, int w, int h, const Schueler& s, const QString& mainCat,
                              const QString& subCat, bool withData);
    // One result bar; leaves the colour at #333333 and the text size at labelSize.
    static void PrintRatingBar(QPainter& g, int x, int y, int w, int h, double value, int segments, int labelSize);

    // Writes a record into the template: category names, box titles, criterion texts, weights,
    // rating marks and every bar's segment count; withData adds the pupil's name and the bars'
    // values. What has no place on the template (a third main category, a fourth sub-category, a
    // tenth criterion) is left out. A null record only empties the name.
    void FillForm_depreciated(const Schueler* s, bool withData);
    // "X" in the rating cell of row `row` (from 1) of the box of main category mainPos and
    // sub-category subPos (from 1), in the column of rating 1 to 5; anything else writes nothing.
    void MarkRatingBox(int mainPos, int subPos, int row, int rating);

    // A control of the template by name, and an element of a control array by name and index;
    // null when there is none.
    QWidget* templateControl(const QString& name, int index = kNoIndex) const;
    static constexpr int kNoIndex = -1;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    PrintKopfnotenformularWindow();
    // Window geometry of the old layout, scaled so the window keeps its physical size.
    void Layout();
    // The template's controls, in the layout's order: canvases before what lies on them, the bars
    // after the texts they overlap.
    void CreateControls();
    // Registers a control of the template and places it at its designed window rectangle; on a
    // box canvas at parentOrigin, the position is made relative to the canvas.
    void addControl(QWidget* control, const QString& name, int index, const QRect& designed,
                    const QPoint& parentOrigin = QPoint());
    QLabel* addText(QLabel* label, const QString& name, int index, const QRect& designed, const QString& text,
                    int size, bool bold, bool centred, const QPoint& parentOrigin = QPoint());
    void setTemplateText(const QString& name, int index, const QString& text);
    QFont templateFont(int size, bool bold) const;

    Ui::PrintKopfnotenformularWindow* m_ui;
    double m_scale = 1.0;
    QMap<std::pair<QString, int>, QWidget*> m_controls;
};

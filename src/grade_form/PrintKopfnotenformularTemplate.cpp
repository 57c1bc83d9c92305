// The form window's on-screen template: its controls, built from the layout's tables, and the fill
// from a pupil record.
#include "PrintKopfnotenformularWindow.h"

#include "App.h"
#include "FormDrawing.h"
#include "KNFormText.h"
#include "KNRatingBarCanvas.h"
#include "LayoutScale.h"
#include "LegacyText.h"
#include "Pictures.h"
#include "Schueler.h"

#include <QApplication>
#include <QLabel>
#include <array>

namespace {

constexpr int kMainCats = 2;
constexpr int kSubCats = 3; // boxes per main category
constexpr int kRows = 9;    // criterion rows per box
constexpr int kBoxWidth = 342;
constexpr int kBoxHeight = 152;
constexpr int kCellWidth = 12;
constexpr int kCellHeight = 14;
constexpr int kPitch = 15;

// Top left corners of boxes 1 to 6: boxes 1 to 3 under main category 1, 4 to 6 under main category 2.
constexpr std::array<QPoint, kMainCats * kSubCats> kBoxOrigin{
    {{20, 53}, {20, 212}, {20, 370}, {418, 53}, {418, 212}, {418, 370}}};
// Each box title's top below its box's top.
constexpr std::array<int, kMainCats * kSubCats> kTitleTop{{2, 3, 4, 3, 3, 3}};

// The six value columns of a box, left to right: the header and its size, the left edge from the
// box's left, and the control array of its cells (the box digit follows the name).
struct ValueColumn
{
    const char* header;
    int headerSize;
    int left;
    const char* cells;
};
constexpr std::array<ValueColumn, 6> kColumns{{
    {"G", 10, 253, "KNGewichtCol_"},
    {"--", 9, 268, "KNRating_MM_"},
    {"-", 9, 282, "KNRating_M_"},
    {"•", 9, 297, "KNRating_O_"},
    {"+", 9, 312, "KNRating_P_"},
    {"++", 9, 327, "KNRating_PP_"},
}};
constexpr int kWeightColumn = 0;

// The main categories' names and bars, by main category position.
struct MainCatPlace
{
    QRect text;
    QRect bar;
};
const std::array<MainCatPlace, kMainCats> kMainCatPlaces{{
    {QRect(25, 32, 139, 18), QRect(150, 36, 212, 16)},
    {QRect(423, 32, 136, 18), QRect(546, 36, 212, 16)},
}};

QString boxName(const char* array, int box)
{
    return QString::fromUtf8(array) + QString::number(box);
}

QString textArray(int box)
{
    return boxName("KNStaticText_", box);
}

// Criterion text of row r, below its box's top. Box 1 stands one pixel higher; box 2's last two
// rows one pixel lower.
int criterionTop(int box, int r)
{
    int top = (box == 1 ? 17 : 18) + kPitch * (r - 1);
    if (box == 2 && r >= 8)
        ++top;
    return top;
}

// Weight and rating cell of row r in column c, below its box's top. Two rows of the columns from
// "-" on sit one pixel lower than the rest of their row.
int cellTop(int box, int r, int c)
{
    int top = 17 + kPitch * (r - 1);
    if (c >= 2 && ((box == 5 && r == 2) || (box == 6 && r == 1)))
        ++top;
    return top;
}

// The box of main category position i and sub-category position j, or 0 when the template has none.
int boxFor(int i, int j)
{
    if (i < 1 || i > kMainCats || j < 1 || j > kSubCats)
        return 0;
    return (i - 1) * kSubCats + j;
}

} // namespace

QFont PrintKopfnotenformularWindow::templateFont(int size, bool bold) const
{
    // Sizes are the old layout's points, scaled like the window; 0 is the default size.
    QFont font = QApplication::font();
    if (size > 0)
        font.setPixelSize(std::max(1, layoutscale::scaled(size, m_scale)));
    font.setBold(bold);
    return font;
}

void PrintKopfnotenformularWindow::addControl(QWidget* control, const QString& name, int index, const QRect& designed,
                                              const QPoint& parentOrigin)
{
    const auto s = [this](int points) { return layoutscale::scaled(points, m_scale); };
    control->setObjectName(name);
    if (index != kNoIndex)
        control->setProperty("Index", index);
    // Scaled in window coordinates first, so controls on a canvas line up with those beside it.
    control->setGeometry(s(designed.x()) - s(parentOrigin.x()), s(designed.y()) - s(parentOrigin.y()),
                         s(designed.width()), s(designed.height()));
    m_controls.insert({name, index}, control);
}

QLabel* PrintKopfnotenformularWindow::addText(QLabel* label, const QString& name, int index, const QRect& designed,
                                              const QString& text, int size, bool bold, bool centred,
                                              const QPoint& parentOrigin)
{
    // Criterion texts come from the library: never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment((centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
    label->setFont(templateFont(size, bold));
    label->setText(text);
    addControl(label, name, index, designed, parentOrigin);
    return label;
}

void PrintKopfnotenformularWindow::CreateControls()
{
    const QString dash = QStringLiteral("-");
    addText(new QLabel(this), QStringLiteral("StaticText1"), kNoIndex, QRect(254, 8, 163, 20),
            QStringLiteral("Beurteilungsbogen für:"), 0, true, false);
    addText(new QLabel(this), QStringLiteral("NameStaticText"), kNoIndex, QRect(418, 8, 272, 20), QString(), 0, true,
            false);

    // The boxes' grid canvases. They stay enabled, so the texts on them don't grey, but take
    // neither focus nor clicks.
    std::array<QWidget*, kBoxOrigin.size()> canvas{};
    for (int n = 1; n <= int(kBoxOrigin.size()); ++n) {
        auto* grid = new QLabel(this);
        grid->setPixmap(Pictures::RasterKopfnotenformular1());
        grid->setScaledContents(true);
        grid->setFocusPolicy(Qt::NoFocus);
        grid->setAttribute(Qt::WA_TransparentForMouseEvents);
        addControl(grid, QStringLiteral("Canvas%1").arg(n), kNoIndex,
                   QRect(kBoxOrigin[n - 1], QSize(kBoxWidth, kBoxHeight)));
        canvas[n - 1] = grid;
    }

    // Box titles and criterion texts, with the main categories' names after boxes 1 and 2.
    for (int n = 1; n <= int(kBoxOrigin.size()); ++n) {
        const QPoint at = kBoxOrigin[n - 1];
        addText(new KNFormText(canvas[n - 1]), textArray(n), 0, QRect(at.x() + 5, at.y() + kTitleTop[n - 1], 120, 11),
                dash, 9, true, false, at);
        for (int r = 1; r <= kRows; ++r)
            addText(new KNFormText(canvas[n - 1]), textArray(n), r,
                    QRect(at.x() + 9, at.y() + criterionTop(n, r), 240, 11), dash, 9, false, false, at);
        if (n == 2) {
            for (int m = 0; m < kMainCats; ++m)
                addText(new QLabel(this), QStringLiteral("MainCat_StaticText"), m, kMainCatPlaces[m].text, dash, 11,
                        false, false);
        }
    }

    // Column headers StaticText2 to StaticText37, six per box.
    int header = 2;
    for (int n = 1; n <= int(kBoxOrigin.size()); ++n) {
        const QPoint at = kBoxOrigin[n - 1];
        for (const ValueColumn& column : kColumns)
            addText(new QLabel(canvas[n - 1]), QStringLiteral("StaticText%1").arg(header++), kNoIndex,
                    QRect(at.x() + column.left, at.y() + 2, kCellWidth, kCellHeight), QString::fromUtf8(column.header),
                    column.headerSize, true, true, at);
    }

    // Weight cells show "-" until filled; rating cells are empty and bold for their "X".
    for (int c = 0; c < int(kColumns.size()); ++c) {
        for (int n = 1; n <= int(kBoxOrigin.size()); ++n) {
            const QPoint at = kBoxOrigin[n - 1];
            const bool weight = c == kWeightColumn;
            for (int r = 1; r <= kRows; ++r)
                addText(new QLabel(canvas[n - 1]), boxName(kColumns[c].cells, n), r - 1,
                        QRect(at.x() + kColumns[c].left, at.y() + cellTop(n, r, c), kCellWidth, kCellHeight),
                        weight ? dash : QString(), 10, !weight, true, at);
        }
    }

    // The bars last: they overlap the box titles and the main categories' names.
    for (int n = 1; n <= int(kBoxOrigin.size()); ++n) {
        const QPoint at = kBoxOrigin[n - 1];
        auto* bar = new KNRatingBarCanvas(canvas[n - 1]);
        bar->pFontSize = 8;
        bar->setLayoutScale(m_scale);
        addControl(bar, QStringLiteral("KNRatingBarCanvas1"), n - 1, QRect(at.x() + 119, at.y() + 3, 128, 12), at);
    }
    for (int m = 0; m < kMainCats; ++m) {
        auto* bar = new KNRatingBarCanvas(this);
        bar->pFontSize = 8;
        bar->setLayoutScale(m_scale);
        addControl(bar, QStringLiteral("KNRatingBarMain"), m, kMainCatPlaces[m].bar);
    }
}

QWidget* PrintKopfnotenformularWindow::templateControl(const QString& name, int index) const
{
    return m_controls.value({name, index}, nullptr);
}

void PrintKopfnotenformularWindow::setTemplateText(const QString& name, int index, const QString& text)
{
    if (auto* label = qobject_cast<QLabel*>(templateControl(name, index)))
        label->setText(text);
}

void PrintKopfnotenformularWindow::FillForm_depreciated(const Schueler* s, bool withData)
{
    const QString nameField = QStringLiteral("NameStaticText");
    if (!s) {
        setTemplateText(nameField, kNoIndex, QString());
        return;
    }
    if (withData)
        setTemplateText(nameField, kNoIndex, s->vorname + u' ' + s->name);
    App* app = App::instance();
    if (!app)
        return;
    const QString& eol = legacy::EndOfLine();
    const QString bar = QStringLiteral("|");
    const QString mainCats = app->GetKopfnotenMainCats();
    // A main category beyond the second has no place on the template.
    const int mainCount = std::min(legacy::CountFields(mainCats, eol), kMainCats);
    for (int i = 1; i <= mainCount; ++i) {
        const QString mainCat = legacy::NthField(mainCats, eol, i);
        setTemplateText(QStringLiteral("MainCat_StaticText"), i - 1, mainCat);
        if (auto* mainBar =
                qobject_cast<KNRatingBarCanvas*>(templateControl(QStringLiteral("KNRatingBarMain"), i - 1))) {
            if (withData)
                mainBar->setValue(s->getRating(mainCat, QString(), QString()));
            mainBar->setMax(4);
        }
        const QString subCats = app->GetKopfnotenSubCats(mainCat);
        const int subCount = legacy::CountFields(subCats, eol);
        for (int j = 1; j <= subCount; ++j) {
            const QString subCat = legacy::NthField(subCats, eol, j);
            const int n = boxFor(i, j);
            if (n > 0) {
                setTemplateText(textArray(n), 0, subCat);
                if (auto* boxBar = qobject_cast<KNRatingBarCanvas*>(
                        templateControl(QStringLiteral("KNRatingBarCanvas1"), n - 1))) {
                    if (withData)
                        boxBar->setValue(s->getRating(mainCat, subCat, QString()));
                    boxBar->setMax(4);
                }
            }
            const QString sgns = s->getSGNs2Cat(mainCat, subCat);
            const int rows = legacy::CountFields(sgns, bar);
            for (int r = 1; r <= rows; ++r) {
                const QString sgn = legacy::NthField(sgns, bar, r);
                const QString text = s->getSatz2SGN(sgn);
                const double rating = s->getRating(mainCat, subCat, sgn);
                const double weight = s->getGewicht(mainCat, subCat, sgn);
                // A tenth criterion has no row on the template.
                if (n > 0 && r <= kRows) {
                    setTemplateText(textArray(n), r, text);
                    setTemplateText(boxName(kColumns[kWeightColumn].cells, n), r - 1, legacy::Str(weight));
                }
                MarkRatingBox(i, j, r, formdrawing::whole(rating));
            }
        }
    }
}

void PrintKopfnotenformularWindow::MarkRatingBox(int mainPos, int subPos, int row, int rating)
{
    const int n = boxFor(mainPos, subPos);
    if (n == 0 || rating < 1 || rating > 5 || row < 1 || row > kRows)
        return;
    // Ratings 1 to 5 are the columns after the weight column.
    setTemplateText(boxName(kColumns[rating].cells, n), row - 1, QStringLiteral("X"));
}

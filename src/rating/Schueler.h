#pragma once
#include <QList>
#include <QString>

class SchuelerOwner;
class CriterionWriter;

// One pupil: names, class, sex and the pupil's own copy of the conduct-grade criterion table,
// one row per main category, sub-category and criterion. Rows are named by three texts:
//   (main, "", "")   the main category's header row, holding its result;
//   (main, sub, "")  the sub-category's header row, holding its result;
//   (main, sub, sgn) the criterion row of sentence group sgn, holding its rating 0 (unrated) to 5.
// A lookup searches a sub-category within its main category and a criterion within its
// (main, sub); an empty main means anywhere in the table, an empty sub anywhere in the main.
// A row that is not found gives the getter's default, and a setter then does nothing.
class Schueler final
{
public:
    // owner and writer may be null: the record then tells nobody and writes nothing.
    explicit Schueler(SchuelerOwner* owner = nullptr, CriterionWriter* writer = nullptr);
    Schueler(const Schueler&) = delete;
    Schueler& operator=(const Schueler&) = delete;

    // The printed form reads the names directly.
    QString name;
    int geschlecht = 0; // 0 male, 1 female
    int klasse = 0;
    QString vorname;

    // One row of the table, as a copy.
    struct KNRow
    {
        int id = 0;
        QString mainCat;
        QString subCat;
        QString sgn;
        QString satz;
        double gewicht = 0.0;
        double rating = 0.0;
        bool uebernahme = true;
        bool aenderbar = false;
    };

    void AddKNTableRow(int id, const QString& mainCat, const QString& subCat, const QString& sgn, const QString& satz,
                       double gewicht, double rating, bool aenderbar);
    // The row named by the keys, or -1.
    int findIndex(const QString& mainCat, const QString& subCat, const QString& sgn) const;

    // Rating rule: every rating and result is stored here; a criterion's rating recomputes its
    // sub-category and main category.
    void setRating(const QString& mainCat, const QString& subCat, const QString& sgn, double value);
    double getRating(const QString& mainCat, const QString& subCat, const QString& sgn) const;
    // Computes, stores and shows one sub-category's result (and then its main category's), or with
    // subCat empty the main category's.
    void calcRating(const QString& mainCat, const QString& subCat);

    // The sub-categories of a main category, each once, in table order, joined by "|".
    QString getSubCats2MainCat(const QString& mainCat) const;
    // The sentence-group numbers of a sub-category (subCat empty: of the whole main category) in
    // table order, joined by "|".
    QString getSGNs2Cat(const QString& mainCat, const QString& subCat) const;
    // The criterion text of sentence group sgn.
    QString getSatz2SGN(const QString& sgn) const;

    void setName(const QString& text);
    void setVorname(const QString& text);
    void setGeschlecht(int value);
    void setKlasse(int value);
    QString getName() const { return name; }
    QString getVorname() const { return vorname; }
    int getGeschlecht() const { return geschlecht; }
    int getKlasse() const { return klasse; }

    // The pupil document's rating digits: one per criterion row, 6 - rating, "0" for unrated,
    // followed unchanged by the digits the last setKopfnoten had beyond this table's criteria.
    QString getKopfnotenString() const;
    // Sets every criterion's rating from those digits and recomputes every result. Digits beyond
    // the criteria (a document written for a larger library) are kept for the next document.
    void setKopfnoten(const QString& digits);

    // A criterion's weight also goes to the sentence database and recomputes its sub-category.
    void setGewicht(const QString& mainCat, const QString& subCat, const QString& sgn, double weight);
    double getGewicht(const QString& mainCat, const QString& subCat, const QString& sgn) const;

    void setOwnerDirty(bool flag);
    void setOwnerListCellRating(const QString& mainCat, const QString& subCat, double value);

    // The transfer flag lives in the record only: no dirty flag, no database.
    void setUebernahme(const QString& mainCat, const QString& subCat, const QString& sgn, bool flag);
    bool getUebernahme(const QString& mainCat, const QString& subCat, const QString& sgn) const;
    bool getSatzAenderbar(const QString& mainCat, const QString& subCat, const QString& sgn) const;
    // A criterion's text also goes to the sentence database; a header row's stays in memory.
    void setSatz(const QString& mainCat, const QString& subCat, const QString& sgn, const QString& text);

    SchuelerOwner* ownerWindow() const { return pOwnerWindow; }
    int rowCount() const { return int(KNIDCol.size()); }
    // Row i (0 <= i < rowCount()).
    KNRow row(int i) const;
    int criterionCount() const;

private:
    // Which kind of row i is, told by its own keys.
    bool isCriterionRow(int i) const { return !KNSatzgruppenCol[i].isEmpty(); }
    bool isSubCatRow(int i) const { return KNSatzgruppenCol[i].isEmpty() && !KNSubCatsCol[i].isEmpty(); }

    // Parallel columns, one element per row; rows are only ever appended.
    QList<int> KNIDCol;
    QList<QString> KNMainCatsCol;
    QList<double> KNRatingCol;
    QList<QString> KNSatzgruppenCol;
    QList<QString> KNSubCatsCol;
    QList<QString> KNSatzCol;
    QList<double> KNGewichtCol;
    SchuelerOwner* pOwnerWindow = nullptr;
    QList<bool> KNUebernahmeCol;
    QList<bool> KNSatzAenderbarCol;
    CriterionWriter* m_writer = nullptr;
    QString m_surplusDigits;
};

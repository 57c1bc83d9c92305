#include "Schueler.h"

#include "CriterionWriter.h"
#include "PlatformServices.h"
#include "SchuelerOwner.h"

namespace {
const QChar kListSeparator(u'|');
} // namespace

Schueler::Schueler(SchuelerOwner* owner, CriterionWriter* writer) : pOwnerWindow(owner), m_writer(writer) {}

void Schueler::AddKNTableRow(int id, const QString& mainCat, const QString& subCat, const QString& sgn,
                             const QString& satz, double gewicht, double rating, bool aenderbar)
{
    KNIDCol.append(id);
    KNMainCatsCol.append(mainCat);
    KNSubCatsCol.append(subCat);
    KNSatzgruppenCol.append(sgn);
    KNRatingCol.append(rating);
    KNSatzCol.append(satz);
    KNGewichtCol.append(gewicht);
    KNUebernahmeCol.append(true);
    KNSatzAenderbarCol.append(aenderbar);
}

int Schueler::findIndex(const QString& mainCat, const QString& subCat, const QString& sgn) const
{
    // Every given key must match the same row: a sub-category name shared by two main categories,
    // or a category split into two runs, then still names the right rows.
    for (int i = 0; i < rowCount(); ++i) {
        if (!mainCat.isEmpty() && KNMainCatsCol[i] != mainCat)
            continue;
        if (!subCat.isEmpty() && KNSubCatsCol[i] != subCat)
            continue;
        if (!sgn.isEmpty() && KNSatzgruppenCol[i] != sgn)
            continue;
        return i;
    }
    return -1;
}

Schueler::KNRow Schueler::row(int i) const
{
    KNRow r;
    if (i < 0 || i >= rowCount())
        return r;
    r.id = KNIDCol[i];
    r.mainCat = KNMainCatsCol[i];
    r.subCat = KNSubCatsCol[i];
    r.sgn = KNSatzgruppenCol[i];
    r.satz = KNSatzCol[i];
    r.gewicht = KNGewichtCol[i];
    r.rating = KNRatingCol[i];
    r.uebernahme = KNUebernahmeCol[i];
    r.aenderbar = KNSatzAenderbarCol[i];
    return r;
}

int Schueler::criterionCount() const
{
    int n = 0;
    for (int i = 0; i < rowCount(); ++i)
        n += isCriterionRow(i) ? 1 : 0;
    return n;
}

// ---- lookups ----------------------------------------------------------------------------------

double Schueler::getRating(const QString& mainCat, const QString& subCat, const QString& sgn) const
{
    const int i = findIndex(mainCat, subCat, sgn);
    return i < 0 ? 0.0 : KNRatingCol[i];
}

double Schueler::getGewicht(const QString& mainCat, const QString& subCat, const QString& sgn) const
{
    const int i = findIndex(mainCat, subCat, sgn);
    return i < 0 ? 0.0 : KNGewichtCol[i];
}

bool Schueler::getUebernahme(const QString& mainCat, const QString& subCat, const QString& sgn) const
{
    const int i = findIndex(mainCat, subCat, sgn);
    return i < 0 ? true : KNUebernahmeCol[i];
}

bool Schueler::getSatzAenderbar(const QString& mainCat, const QString& subCat, const QString& sgn) const
{
    const int i = findIndex(mainCat, subCat, sgn);
    return i < 0 ? true : KNSatzAenderbarCol[i];
}

QString Schueler::getSubCats2MainCat(const QString& mainCat) const
{
    // Every row of the category counts, also a second run of it further down the table.
    QStringList subCats;
    for (int i = 0; i < rowCount(); ++i) {
        if (KNMainCatsCol[i] != mainCat || KNSubCatsCol[i].isEmpty() || subCats.contains(KNSubCatsCol[i]))
            continue;
        subCats.append(KNSubCatsCol[i]);
    }
    return subCats.join(kListSeparator);
}

QString Schueler::getSGNs2Cat(const QString& mainCat, const QString& subCat) const
{
    QStringList sgns;
    for (int i = 0; i < rowCount(); ++i) {
        if (!isCriterionRow(i))
            continue;
        if (!mainCat.isEmpty() && KNMainCatsCol[i] != mainCat)
            continue;
        if (!subCat.isEmpty() && KNSubCatsCol[i] != subCat)
            continue;
        sgns.append(KNSatzgruppenCol[i]);
    }
    return sgns.join(kListSeparator);
}

QString Schueler::getSatz2SGN(const QString& sgn) const
{
    const int i = findIndex(QString(), QString(), sgn);
    return i < 0 ? QString() : KNSatzCol[i];
}

// ---- names ------------------------------------------------------------------------------------

void Schueler::setName(const QString& text)
{
    name = text;
    setOwnerDirty(true);
}

void Schueler::setVorname(const QString& text)
{
    vorname = text;
    setOwnerDirty(true);
}

void Schueler::setGeschlecht(int value)
{
    geschlecht = value;
    setOwnerDirty(true);
}

void Schueler::setKlasse(int value)
{
    klasse = value;
    setOwnerDirty(true);
}

// ---- owner ------------------------------------------------------------------------------------

void Schueler::setOwnerDirty(bool flag)
{
    if (pOwnerWindow)
        pOwnerWindow->setDirty(flag);
}

void Schueler::setOwnerListCellRating(const QString& mainCat, const QString& subCat, double value)
{
    if (pOwnerWindow)
        pOwnerWindow->refreshListCellRating(mainCat, subCat, value);
}

// ---- rating rule ------------------------------------------------------------------------------

void Schueler::setRating(const QString& mainCat, const QString& subCat, const QString& sgn, double value)
{
    const int i = findIndex(mainCat, subCat, sgn);
    if (i < 0)
        return;
    KNRatingCol[i] = value;
    setOwnerDirty(true);
    // The row's own keys decide what depends on it, whatever keys the caller named it by.
    if (isCriterionRow(i)) {
        if (!KNSubCatsCol[i].isEmpty())
            calcRating(KNMainCatsCol[i], KNSubCatsCol[i]);
    } else if (isSubCatRow(i)) {
        calcRating(KNMainCatsCol[i], QString());
    }
}

void Schueler::calcRating(const QString& mainCat, const QString& subCat)
{
    if (mainCat.isEmpty()) {
        PlatformServices::current().messageBox(QStringLiteral("FEHLER: in Schueler.calcRating. MainCat =''"));
        // Without a category the lookups would reach other categories' rows: compute nothing.
        return;
    }
    // The header row that takes the result: the category's own, never a criterion row.
    int header = -1;
    for (int i = 0; i < rowCount() && header < 0; ++i) {
        if (!isCriterionRow(i) && KNMainCatsCol[i] == mainCat && KNSubCatsCol[i] == subCat)
            header = i;
    }

    if (!subCat.isEmpty()) {
        double weightedSum = 0.0;
        double weightSum = 0.0;
        double result = 0.0;
        for (const QString& sgn : getSGNs2Cat(mainCat, subCat).split(kListSeparator, Qt::SkipEmptyParts)) {
            const double r = getRating(mainCat, subCat, sgn);
            const double w = getGewicht(mainCat, subCat, sgn);
            if (r > 0) {
                weightedSum += r * w;
                weightSum += w;
            }
        }
        if (weightSum > 0) {
            const double mean = weightedSum / weightSum;
            result = ((mean - 1.0) * 3.0) / 4.0 + 1.0;
        }
        if (header >= 0) {
            KNRatingCol[header] = result;
            setOwnerDirty(true);
        }
        setOwnerListCellRating(mainCat, subCat, result);
        calcRating(mainCat, QString());
        return;
    }

    // A main category with nothing rated shows an empty bar, like an unrated sub-category.
    double result = 0.0;
    double sum = 0.0;
    int count = 0;
    const QStringList subCats = getSubCats2MainCat(mainCat).split(kListSeparator, Qt::SkipEmptyParts);
    for (const QString& s : subCats) {
        const double r = getRating(mainCat, s, QString());
        if (r > 0) {
            sum += r;
            ++count;
        }
    }
    if (count > 0)
        result = sum / count;
    if (subCats.isEmpty())
        return;
    if (header >= 0) {
        KNRatingCol[header] = result;
        setOwnerDirty(true);
    }
    setOwnerListCellRating(mainCat, QString(), result);
}

void Schueler::setGewicht(const QString& mainCat, const QString& subCat, const QString& sgn, double weight)
{
    const int i = findIndex(mainCat, subCat, sgn);
    if (i < 0)
        return;
    if (isCriterionRow(i)) {
        // The database row is named by the row's own keys, so the write reaches it whatever the caller passed.
        // A weight the library did not take is not used either: the list would show and compute with a
        // weight that the next pupil opened would not have.
        std::optional<double> storedNow;
        if (m_writer && !m_writer->PutGewicht2SGN(KNMainCatsCol[i], KNSubCatsCol[i], KNSatzgruppenCol[i],
                                                  KNGewichtCol[i], weight, &storedNow)) {
            // Another program's weight is the library's now: the record takes it and computes with it.
            if (storedNow && *storedNow != KNGewichtCol[i]) {
                KNGewichtCol[i] = *storedNow;
                if (!KNSubCatsCol[i].isEmpty())
                    calcRating(KNMainCatsCol[i], KNSubCatsCol[i]);
            }
            return;
        }
        KNGewichtCol[i] = weight;
        setOwnerDirty(true);
        if (!KNSubCatsCol[i].isEmpty())
            calcRating(KNMainCatsCol[i], KNSubCatsCol[i]);
        return;
    }
    KNGewichtCol[i] = weight;
    if (isSubCatRow(i)) {
        calcRating(KNMainCatsCol[i], QString());
    }
}

void Schueler::setUebernahme(const QString& mainCat, const QString& subCat, const QString& sgn, bool flag)
{
    const int i = findIndex(mainCat, subCat, sgn);
    if (i >= 0)
        KNUebernahmeCol[i] = flag;
}

void Schueler::setSatz(const QString& mainCat, const QString& subCat, const QString& sgn, const QString& text)
{
    const int i = findIndex(mainCat, subCat, sgn);
    if (i < 0)
        return;
    if (isCriterionRow(i)) {
        // Like a weight, a text the library did not take stays as stored.
        std::optional<QString> storedNow;
        if (m_writer && !m_writer->PutSatz2SGN(KNMainCatsCol[i], KNSubCatsCol[i], KNSatzgruppenCol[i], KNSatzCol[i],
                                               text, &storedNow)) {
            if (storedNow)
                KNSatzCol[i] = *storedNow;
            return;
        }
        KNSatzCol[i] = text;
        setOwnerDirty(true);
        return;
    }
    KNSatzCol[i] = text;
}

// ---- document digits --------------------------------------------------------------------------

QString Schueler::getKopfnotenString() const
{
    // Row 0 is always a header row; the document counts criteria from row 1.
    QString digits;
    for (int i = 1; i < rowCount(); ++i) {
        if (!isCriterionRow(i))
            continue;
        int d = int(KNRatingCol[i]);
        // Anything off the scale is written as unrated, so there is one digit per criterion.
        d = (d >= 1 && d <= 5) ? 6 - d : 0;
        digits.append(QChar(u'0' + d));
    }
    // Ratings of criteria this library lacks are not ours to drop.
    return digits + m_surplusDigits;
}

void Schueler::setKopfnoten(const QString& digits)
{
    qsizetype position = 0;
    for (int i = 1; i < rowCount(); ++i) {
        if (!isCriterionRow(i))
            continue;
        int d = 0;
        if (position < digits.size()) {
            const char16_t c = digits.at(position).unicode();
            if (c >= u'1' && c <= u'5')
                d = c - u'0';
        }
        KNRatingCol[i] = d < 1 ? 0.0 : double(6 - d);
        ++position;
    }
    m_surplusDigits = position < digits.size() ? digits.sliced(position) : QString();
    // Results bottom up: each sub-category, then its main category.
    for (int i = rowCount() - 1; i >= 0; --i) {
        // A header without a category names no category to compute (and would only raise the error box).
        if (!isCriterionRow(i) && !KNMainCatsCol[i].isEmpty())
            calcRating(KNMainCatsCol[i], KNSubCatsCol[i]);
    }
}

#include "KopfnotenLoad.h"

#include "LegacyText.h"
#include "Schueler.h"
#include "SentenceDatabase.h"

#include <QSqlError>
#include <QSqlQuery>

QString KopfnotenLoad::statement()
{
    return QStringLiteral("SELECT DISTINCT Kategorie, Unterkategorie, Satzgruppennr, Satz, Gewicht, Aenderbar FROM "
                          "Kopfnotensaetze WHERE Satznr = 0 ORDER BY Satzgruppennr");
}

KopfnotenLoad KopfnotenLoad::load(SentenceDatabase* db, Schueler& s)
{
    KopfnotenLoad result;
    if (!db || !db->isConnected()) {
        result.errorText = QStringLiteral("Es ist keine Satzdatenbank geöffnet.");
        return result;
    }
    QSqlQuery q = db->SQLSelect(statement());
    // The cause in the teacher's words, as every other read of the library gives it.
    if (!q.isActive()) {
        result.errorText = db->failureText();
        return result;
    }

    int counter = 0;
    int criteria = 0;
    bool first = true;
    QString previousCategory;
    QString previousSubCategory;
    while (q.next()) {
        const QString category = SentenceDatabase::textOf(q.value(0));
        const QString subCategory = SentenceDatabase::textOf(q.value(1));
        ++counter;
        // The first record always gets a header, so row 0 is never a criterion row.
        const bool newCategory = first || category != previousCategory;
        if (newCategory) {
            s.AddKNTableRow(counter, category, QString(), QString(), QString(), 1.0, 0.0, false);
            ++counter;
        }
        // A new category also needs its own sub-category header, even under the same sub-category
        // name; without one its criteria could not be reached.
        if (!subCategory.isEmpty() && (newCategory || subCategory != previousSubCategory)) {
            s.AddKNTableRow(counter, category, subCategory, QString(), QString(), 1.0, 0.0, false);
            ++counter;
        }
        previousCategory = category;
        previousSubCategory = subCategory;
        first = false;

        const QString sgn = SentenceDatabase::textOf(q.value(2));
        const QString satz = SentenceDatabase::textOf(q.value(3));
        const double weight = legacy::valDouble(SentenceDatabase::textOf(q.value(4)));
        const bool changeable = SentenceDatabase::textOf(q.value(5)) == QLatin1String("1");
        s.AddKNTableRow(counter, category, subCategory, sgn, satz, weight, 0.0, changeable);
        ++criteria;
    }
    if (q.lastError().isValid() && q.lastError().type() != QSqlError::NoError) {
        // A read that broke off is no complete table: documents would be read against the wrong rows.
        db->noteFailedStep(q);
        result.errorText = db->failureText();
        return result;
    }
    result.status = criteria > 0 ? Status::Loaded : Status::NoCriteria;
    return result;
}

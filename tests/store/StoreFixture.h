/*
 * Builds a small sentence library at a given path for the store tests. It creates the schema,
 * turning each creation error into a test failure, and then fills the block, standard and
 * conduct-grade tables through SentenceImport. Its rows are picked to cover edge cases the queries
 * must tell apart: several levels in one block, empty names, overlapping class ranges, SQL quote
 * and LIKE-special characters, multi-line texts and appendices without a main sentence. The import
 * tests use the resulting counts: 12 block rows, 8 standard rows and 30 conduct rows.
 */
#pragma once
#include "SentenceDatabase.h"
#include "SentenceImport.h"
#include "SentenceSchema.h"

#include <QString>
#include <QTest>
#include <memory>

// A small sentence library with the cases the queries must tell apart.
inline std::unique_ptr<SentenceDatabase> buildStoreFixture(const QString& path)
{
    auto db = SentenceSchema::createDatabase(path, true, true, true, true, [](const QString& e) {
        QFAIL(qPrintable(e));
    });
    // If creation failed, the null pointer is returned so that the caller's QVERIFY on the result
    // fails.
    if (!db)
        return db;
    // Import errors only raise a warning, so one rejected row does not stop the rows after it.
    SentenceImport in(*db, [](const QString& e) { qWarning("%s", qPrintable(e)); });
    // super, category, sub, level, first class, last class, Nr, variants, Du variants
    in.InsertDBRec("Arbeitsverhalten", "Mitarbeit", "Beteiligung", 1, 1, 4, 1, "a\nb\nc", "du a\ndu b\ndu c");
    // Same block as the row above, but at level 3; the next row adds level 0 for the same block.
    in.InsertDBRec("Arbeitsverhalten", "Mitarbeit", "Beteiligung", 3, 1, 4, 2, "x3", "");
    in.InsertDBRec("Arbeitsverhalten", "Mitarbeit", "Beteiligung", 0, 1, 4, 3, "null", "");
    // The empty sub-category gets its own row.
    in.InsertDBRec("Deutsch", "Lesen", "", 1, 3, 3, 4, "leer", "");
    in.InsertDBRec("Deutsch", "Schreiben", "Rechtschreibung", 1, 5, 10, 12, "r1\nr2\nr3", "dr1\ndr2\ndr3");
    // The text looks like a number but must stay text.
    in.InsertDBRec("Deutsch", "Schreiben", "Rechtschreibung", 2, 5, 10, 13, "1.50", "");
    // Apostrophes in every name check that queries quote their values.
    in.InsertDBRec("Mathe's", "Geht's", "O'Brien", 1, 1, 10, 20, "geht's", "");
    // The empty super-category and the single class 7 both get their own row.
    in.InsertDBRec("", "OhneOber", "X", 1, 7, 7, 21, "o", "");
    // The class ranges 5–6 and 6–10 at the same level overlap at class 6, so both "Doppelt" rows
    // match there.
    in.InsertDBRec("Deutsch", "Schreiben", "Doppelt", 2, 5, 6, 30, "first", "");
    in.InsertDBRec("Deutsch", "Schreiben", "Doppelt", 2, 6, 10, 31, "second", "");
    // "%", "_" and the backslash have special meanings in SQL LIKE patterns.
    in.InsertDBRec("100%", "a_b", "back\\slash", 1, 2, 2, 40, "pct", "");
    // The variant list ends in a newline, so the text after the last separator is empty.
    in.InsertDBRec("Deutsch", "Schreiben", "Rechtschreibung", 4, 5, 10, 14, "t1\nt2\n", "");

    // category, Katnr, Satznr, Appendixnr, sentence
    in.InsertStdDBRec("Zeugnis", 1, 1, 0, "Z1");
    // Rows with appendix 0 are main sentences; the next two rows are appendices 1 and 2 of
    // sentence 1.
    in.InsertStdDBRec("Zeugnis", 1, 2, 0, "Z2");
    in.InsertStdDBRec("Zeugnis", 1, 1, 1, "Z1 A1");
    in.InsertStdDBRec("Zeugnis", 1, 1, 2, "Z1 A2");
    in.InsertStdDBRec("Österreich", 2, 1, 0, "Ö1");
    // This category has an appendix but no main sentence.
    in.InsertStdDBRec("Anhang", 3, 1, 1, "nur Anhang");
    in.InsertStdDBRec("Ober", 4, 1, 0, "zwei\nZeilen");
    // An appendix to sentence number 0, which has no main sentence.
    in.InsertStdDBRec("Zeugnis", 1, 0, 1, "Anhang zu 0");

    // category, sub-category, group, Satznr, Satz, DuSatz, changeable
    const auto criterion = [&](const char* cat, const char* sub, int group, const QString& text) {
        in.InsertKopfnotenDBRec(cat, sub, group, 0, text, "", "1");
        for (int n = 1; n <= 5; ++n)
            in.InsertKopfnotenDBRec(cat, sub, group, n, QStringLiteral("S%1-%2").arg(group).arg(n),
                                    n == 3 ? QString() : QStringLiteral("D%1-%2").arg(group).arg(n), "0");
    };
    // The groups are added out of order, and "Sorgfalt" appears twice with groups 1 and 5.
    criterion("Sozialverhalten", "Zusammenarbeit", 3, "Hilft anderen");
    criterion("Arbeitsverhalten", "Sorgfalt", 1, "Arbeitet sorgfältig");
    criterion("Arbeitsverhalten", "Selbstständigkeit", 2, "Arbeitet allein");
    criterion("Sozialverhalten", "Regeln", 4, "Hält Regeln ein");
    criterion("Arbeitsverhalten", "Sorgfalt", 5, "Heftführung");
    return db;
}

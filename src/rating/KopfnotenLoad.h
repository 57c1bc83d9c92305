#pragma once
#include <QString>

class SentenceDatabase;
class Schueler;

// Fills a fresh pupil record with the criterion rows of Kopfnotensaetze, in sentence-group order,
// with a header row before each main category and each sub-category. Stored pupil documents
// address criteria by their position, so the order and count of criterion rows must not change.
struct KopfnotenLoad
{
    enum class Status {
        Loaded,     // criterion rows were found
        NoCriteria, // the query ran but found no criterion row
        Failed,     // no database, or the query failed (errorText says why)
    };
    Status status = Status::Failed;
    QString errorText;

    bool found() const { return status == Status::Loaded; }

    static KopfnotenLoad load(SentenceDatabase* db, Schueler& s);
    // The statement the load runs.
    static QString statement();
};

#pragma once
#include <QString>
#include <optional>

// Where an edited weight or criterion text goes at once: the sentence database, through App's
// store (failures are told to the teacher there). Tests count the writes instead.
// Each writes only while the library still holds the value the record read (loaded) and answers
// whether the value was stored. When someone else changed it in the meantime, nothing is written
// and storedNow gets what the library holds now.
class CriterionWriter
{
public:
    virtual ~CriterionWriter() = default;
    virtual bool PutGewicht2SGN(const QString& mainCat, const QString& subCat, const QString& sgn, double loaded,
                                double weight, std::optional<double>* storedNow) = 0;
    virtual bool PutSatz2SGN(const QString& mainCat, const QString& subCat, const QString& sgn, const QString& loaded,
                             const QString& text, std::optional<QString>* storedNow) = 0;
};

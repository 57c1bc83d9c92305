#pragma once
#include <QString>

// Where an edited weight or criterion text goes at once: the sentence database, through App's
// store methods (which report a failure themselves). Tests count the writes instead.
// Each answers whether the value was stored.
class CriterionWriter
{
public:
    virtual ~CriterionWriter() = default;
    virtual bool PutGewicht2SGN(const QString& mainCat, const QString& subCat, const QString& sgn, double weight) = 0;
    virtual bool PutSatz2SGN(const QString& mainCat, const QString& subCat, const QString& sgn,
                             const QString& text) = 0;
};

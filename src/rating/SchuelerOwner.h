#pragma once
#include <QString>

// What a pupil record needs of the window that owns it: the unsaved-changes flag and the refresh
// of a result shown in the rating list. Tests implement it to watch the record.
class SchuelerOwner
{
public:
    virtual ~SchuelerOwner() = default;
    // The owner's dirty flag.
    virtual void setDirty(bool dirty) = 0;
    // Shows a new result of a sub-category (or, with sub empty, of a main category).
    virtual void refreshListCellRating(const QString& mainCat, const QString& subCat, double value) = 0;
};

#pragma once
// All nine settings as texts in file order, so one comparison states every field.
#include "PreferencesClass.h"

#include <QStringList>

inline QStringList preferencesFields(const PreferencesClass& p)
{
    return {p.GetConnectionType(),
            QString::number(p.GetLastClass()),
            PreferencesClass::BoolAsString(p.GetLinkLocked()),
            p.GetTargetProcessName(),
            p.GetTargetProcessCreator(),
            p.GetListFontName(),
            QString::number(p.GetListFontSize()),
            p.GetSentencesDBName(),
            PreferencesClass::BoolAsString(p.GetUseDu())};
}

#pragma once
#include <QString>

// The program's settings, kept in the preferences file (see App::ReadPrefs/SavePrefs).
class PreferencesClass
{
public:
    QString pConnectionType = QStringLiteral("ConnectGeneric");
    int pLastClass = 1;
    bool pLinkLocked = false;
    QString pTargetProcessname;
    QString pTargetProcessCreator;
    QString pListFontName = QStringLiteral("System");
    int pListFontSize = 10;
    QString pSentencesDBName = QStringLiteral("Formulierungshilfen.vqd");
    bool pUseDuSentences = false;
};

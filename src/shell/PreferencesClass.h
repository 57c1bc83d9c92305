#pragma once
#include <QString>

class QTextStream;
class VersionInfo;

// The program's nine settings, kept in the preferences file (see PreferencesFile and
// App::ReadPrefs/SavePrefs). Setters store what they are given; only the file reader is lenient.
class PreferencesClass {
  public:
    PreferencesClass() = default;

    // Writes the ten lines of the preferences file; false only when the stream failed.
    bool Write(QTextStream& out, const VersionInfo& version) const;
    // Reads key=value lines until an empty line or the end of the stream.
    void Read(QTextStream& in);

    void SetConnectionType(const QString& value) { pConnectionType = value; }
    QString GetConnectionType() const { return pConnectionType; }
    void SetLastClass(int value) { pLastClass = value; }
    int GetLastClass() const { return pLastClass; }
    bool GetLinkLocked() const { return pLinkLocked; }
    void SetLinkLocked(bool value) { pLinkLocked = value; }
    QString GetTargetProcessName() const { return pTargetProcessname; }
    void SetTargetProcessname(const QString& value) { pTargetProcessname = value; }
    static QString BoolAsString(bool value);
    QString GetTargetProcessCreator() const { return pTargetProcessCreator; }
    void SetTargetProcessCreator(const QString& value) { pTargetProcessCreator = value; }
    void SetListFontName(const QString& value) { pListFontName = value; }
    void SetListFontSize(int value) { pListFontSize = value; }
    QString GetListFontName() const { return pListFontName; }
    int GetListFontSize() const { return pListFontSize; }
    QString GetSentencesDBName() const { return pSentencesDBName; }
    void SetSentencesDBName(const QString& value) { pSentencesDBName = value; }
    bool GetUseDu() const { return pUseDuSentences; }
    void SetUseDu(bool value) { pUseDuSentences = value; }

    QString pConnectionType = QStringLiteral("ConnectGeneric");
    int pLastClass = 1;
    bool pLinkLocked = false;
    QString pTargetProcessname;
    QString pTargetProcessCreator;
    QString pListFontName = QStringLiteral("System");
    int pListFontSize = 10;
    QString pSentencesDBName = QStringLiteral("Formulierungshilfen.vqd");
    bool pUseDuSentences = false;

  private:
    void applyLine(const QString& line);
};

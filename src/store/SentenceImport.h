#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class SentenceDatabase;

// The core of the text import: reads the three tab-separated Mac Roman files and stores their
// rows. It shows nothing itself; every message goes to the report function, so both the program
// and the build's sample-database tool can use it.
class SentenceImport
{
public:
    using Report = std::function<void(const QString&)>;

    SentenceImport(SentenceDatabase& db, Report report);

    bool InsertDBRec(const QString& superCategory, const QString& category, const QString& subCategory, int note,
                     int startClass, int endClass, int nr, const QString& sentences, const QString& duSentences);
    bool InsertStdDBRec(const QString& category, int katnr, int satznr, int appendixnr, const QString& sentence);
    bool InsertKopfnotenDBRec(const QString& category, const QString& subCategory, int satzgruppennr, int satznr,
                              const QString& satz, const QString& duSatz, const QString& aenderbar);

    struct BlockCounts {
        int lines = 0;
        int blocks = 0;
    };
    BlockCounts importSentenceBlocks(const QStringList& lines);
    int importStandardSentences(const QStringList& lines);
    int importKopfnoten(const QStringList& lines);

    // The lines of a Mac Roman file (CR, LF or CRLF line ends), empty lines left out;
    // nothing when the file can't be read, with the reason in why.
    static std::optional<QStringList> readLines(const QString& path, QString* why = nullptr);
    static QStringList splitLines(const QByteArray& macRomanBytes);
    static QString decodeMacRoman(const QByteArray& bytes);

    static QString blocksCompleteMessage(const BlockCounts& counts);
    static QString standardCompleteMessage(int lines);
    static QString unreadableMessage(const QString& path, const QString& why = QString());

private:
    bool finishInsert(const QString& key);

    SentenceDatabase& m_db;
    Report m_report;
};

#pragma once
#include <QSqlQuery>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <optional>

class SentenceDatabase;

// Every query and update on the sentence database, under the names the windows call through App.
// Lists come back as line lists: items joined by the program's line end, none after the last.
// All values reach SQL as bound parameters; a store without an open database answers every
// query with the empty text. After every read, readFailed() tells a failed read (no database,
// locked, damaged) from an empty result: a failed read is never to be shown or saved as empty.
class SentenceStore
{
public:
    explicit SentenceStore(SentenceDatabase* db = nullptr);
    virtual ~SentenceStore() = default;

    void setDatabase(SentenceDatabase* db) { m_db = db; }

    // Whether the last read failed; its cause for the teacher (German) when it did.
    bool readFailed() const { return m_readFailed; }
    QString readFailureText() const;
    SentenceDatabase* database() const { return m_db; }

    // ---- category lists of one class ----
    struct CategoryLists {
        QString criteria;       // "Kategorie : Subkategorie" per row with Note below 2, in Nr order
        QString superCategories; // the Oberkategorie of each of those rows, line for line
    };
    CategoryLists GetCategories(const QString& classText) const;
    QString GetSuperCategories(const QString& classText) const;
    QString GetMainCats(const QString& classText, const QString& superCategory) const;
    QString GetSubCats(const QString& classText, const QString& superCategory, const QString& category) const;
    QString GetSubCatSections(const QString& classText, const QString& superCategory, const QString& category,
                              const QString& subCategory) const;

    // ---- sentence blocks ----
    QString GetSentences2Category(const QString& superCategory, const QString& category, const QString& subCategory,
                                  const QString& level, int classNo, bool useDu, bool numbered) const;
    // Older form: "Kategorie : Subkategorie L" with the level as last character.
    QString GetSentences2Category(const QString& criterionAndLevel, int classNo, bool useDu, bool numbered) const;
    QString GetSentences2CatNumber(int number, const QString& classText, bool useDu) const;
    // The block column of the last block a read found, exactly as stored (UTF-8 bytes, CR between
    // the variants); empty when it found none. A save of that block compares against it.
    QByteArray lastBlockStored() const { return m_lastBlockStored; }
    enum class BlockWrite { Written, NotUnique, ChangedMeanwhile, Failed };
    // Writes the block only while it still holds loaded (what lastBlockStored() gave when the list
    // was read), compared inside the write: else nothing is written and ChangedMeanwhile tells that
    // someone else saved the block in between. Failed: no database, no such level, or the engine refused
    // (its cause is then in the database's error state).
    BlockWrite putSentencesIfUnchanged(const QString& superCategory, const QString& category,
                                       const QString& subCategory, const QString& level, int classNo, bool useDu,
                                       const QByteArray& loaded, const QString& text);
    // Older form: "Kategorie : Subkategorie L".
    BlockWrite putSentencesIfUnchanged(const QString& criterionAndLevel, int classNo, bool useDu,
                                       const QByteArray& loaded, const QString& text);

    // ---- number lookup and random choice ----
    QString getSentence2Number(int block, int variant, const QString& classText, bool useDu) const;
    // duFormSet: the settings' Du form; it picks the column and the notice text.
    QString getSentences2NumList(const QString& numList, const QString& classText, bool duFormSet) const;
    QString GetRandSentence2Category(const QString& superCategory, const QString& category,
                                     const QString& subCategory, const QString& level, int classNo,
                                     bool useDu) const;
    // Gives a number from 1 to n, each equally likely; tests replace it.
    using RandomSource = std::function<int(int n)>;
    void setRandomSource(RandomSource source);

    // ---- one read for a whole class (the orienting draft) ----
    struct CriterionKey
    {
        QString superCategory;
        QString category;
        QString subCategory;
        friend bool operator==(const CriterionKey&, const CriterionKey&) = default;
        friend size_t qHash(const CriterionKey& key, size_t seed = 0)
        {
            return qHashMulti(seed, key.superCategory, key.category, key.subCategory);
        }
    };
    // The level list of every criterion of the class, each equal to what GetSubCatSections gives
    // for it, from one pass over the table; a criterion missing here has no levels. nullopt when
    // the database can't be read.
    std::optional<QHash<CriterionKey, QString>> classSections(const QString& classText) const;
    struct RatedCriterion
    {
        CriterionKey criterion;
        QString level;
    };
    // For each rated criterion in turn what GetRandSentence2Category gives for it (the same blocks
    // and the same draws from the random source), from one pass over the class's blocks. nullopt
    // when the database can't be read.
    std::optional<QStringList> randomVariants(const QList<RatedCriterion>& rated, int classNo, bool useDu) const;

    // ---- one read for a printed list ----
    struct BlockRequest
    {
        CriterionKey criterion;
        int level = 0;
        int classNo = 0;
    };
    // For each request in turn what GetSentences2Category gives for it with numbered lines, from
    // one pass over the table for each class asked for. nullopt when the database can't be read.
    std::optional<QStringList> numberedBlocks(const QList<BlockRequest>& requests, bool useDu) const;

    // ---- standard sentences ----
    QString GetStdCategories() const;
    QString GetSentences2CategoryStd(const QString& category) const;
    QString GetAppendices2StdSentences(const QString& category, int sentenceNo) const;

    // ---- conduct grades ----
    QString GetKopfnotenMainCats() const;
    QString GetKopfnotenSubCats(const QString& mainCategory) const;
    QString getKopfnotenSentence(const QString& sentenceGroup, int rating, bool isMale, bool useDu) const;
    // A criterion's weight or text, written only while the row still holds the value that was read
    // (loaded), compared inside the write.
    struct GroupHeadWrite
    {
        QString failure;               // for the "FEHLER" message; empty when nothing failed
        bool changedMeanwhile = false; // the row holds another value by now: nothing was written
        QString storedNow;             // then the value it holds
        bool written() const { return failure.isEmpty() && !changedMeanwhile; }
    };
    GroupHeadWrite putGewichtIfUnchanged(const QString& mainCategory, const QString& subCategory,
                                         const QString& sentenceGroup, double loaded, double weight);
    GroupHeadWrite putSatzIfUnchanged(const QString& mainCategory, const QString& subCategory,
                                      const QString& sentenceGroup, const QString& loaded, const QString& text);

    // The notice a number-list item gets when it finds no variant.
    static QString numberNotice(const QString& item, bool duFormSet);

    // Variants: CR-separated in the database, line-end-separated in the program.
    static QString fromStored(const QString& stored);
    static QString toStored(const QString& text);
    // The bytes written to a sentence column: UTF-8, and an empty text as an empty value, not NULL.
    static QByteArray storedBytes(const QString& text);
    // A sentence column's value as bytes, the way a save compares it with what was read.
    static QByteArray columnBytes(const QVariant& value);

    // What a number-list item shows when its read failed.
    static QString readFailureNotice(const QString& item);

private:
    bool usable() const;
    // Marks the read failed when the query was refused or a step failed; returns the flag.
    bool failed(const QSqlQuery& query) const;
    QString lineList(QSqlQuery& query, int col = 0) const;
    // A block of the whole-table reads: its criterion and its level as a whole number.
    struct BlockKey
    {
        CriterionKey criterion;
        qint64 level;
        bool operator==(const BlockKey&) const = default;
    };
    struct BlockKeyHash
    {
        size_t operator()(const BlockKey& key, size_t seed = 0) const
        {
            return qHashMulti(seed, key.criterion, key.level);
        }
    };
    QString blockText(const QString& statement, const QVariantList& values, bool numbered) const;
    // A block's variants, each line headed by the block number and its own: "  7-001  ...".
    static QString numberedLines(const QString& text, const QVariant& number);
    QString pickVariant(const QString& blockText) const;
    BlockWrite putBlockText(const QString& where, const QVariantList& keys, bool useDu, const QByteArray& loaded,
                            const QString& text);

    SentenceDatabase* m_db = nullptr;
    RandomSource m_random;
    mutable bool m_readFailed = false;
    mutable QByteArray m_lastBlockStored;
};

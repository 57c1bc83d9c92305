/*
 * Reads and writes the sentence database behind the report texts. It covers the category lists for
 * one class, sentence blocks by criterion and level or by number, standard sentences and
 * conduct-grade sentences. Every read starts with usable(), which resets m_readFailed, and passes
 * its query through failed(), so after any call readFailureText tells whether and why that read
 * failed. Blocks are stored with CR between variants; fromStored turns them into legacy::EndOfLine
 * lines, and toStored and storedBytes do the reverse on writing. Writes read the row inside a
 * write transaction and update it only while it still holds what the caller loaded.
 */
#include "SentenceStore.h"

#include "LegacyText.h"
#include "SentenceDatabase.h"

#include <QCollator>
#include <QLocale>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <map>
#include <unordered_map>

namespace {

const QString& eol()
{
    return legacy::EndOfLine();
}

// The class as a number, or nothing for a text that is not a whole number.
std::optional<int> classNumber(const QString& classText)
{
    bool ok = false;
    // Surrounding blanks are ignored: " 7 " gives 7, while "7a" and the empty text give nothing.
    const int value = classText.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// A level is compared as a number; a text that is not one matches no block.
std::optional<int> levelNumber(const QString& level)
{
    return classNumber(level);
}

QString column(bool useDu)
{
    return useDu ? QStringLiteral("DuSentences") : QStringLiteral("Sentences");
}

} // namespace

SentenceStore::SentenceStore(SentenceDatabase* db) : m_db(db) {}

// Every read starts here: it clears the failure flag, or sets it when there is no database.
bool SentenceStore::usable() const
{
    // m_readFailed is shared by all reads, so a later call replaces what an earlier failure left.
    m_readFailed = !(m_db && m_db->isConnected());
    return !m_readFailed;
}

bool SentenceStore::failed(const QSqlQuery& query) const
{
    // An inactive query or any error counts as failed. The flag is only ever set here, so a
    // failure before a loop still answers true after it.
    if (!query.isActive() || query.lastError().type() != QSqlError::NoError) {
        m_readFailed = true;
        // A row that could not be read after the query ran: its cause is told like a refused query's.
        if (m_db)
            m_db->noteFailedStep(query);
    }
    return m_readFailed;
}

// Reads one column of every row into a line list; a step that fails gives no list.
QString SentenceStore::lineList(QSqlQuery& query, int col) const
{
    QStringList items;
    // Checked before the loop for a query that never ran, and after it for a step that failed.
    // Either way the empty text comes back, so only m_readFailed tells a failure from no rows.
    if (failed(query))
        return {};
    while (query.next())
        items.append(SentenceDatabase::textOf(query.value(col)));
    if (failed(query))
        return {};
    return items.join(eol());
}

QString SentenceStore::readFailureText() const
{
    if (!m_readFailed)
        return {};
    // A failure without a connection gets its own German text; otherwise the database states its
    // cause.
    if (!m_db || !m_db->isConnected())
        return QStringLiteral("Es ist keine Datenbank geöffnet.");
    return m_db->failureText();
}

QString SentenceStore::readFailureNotice(const QString& item)
{
    // Framed by " ***" and "*** " like numberNotice, so both notices read alike inside a report
    // text.
    return QStringLiteral(" ***") + item + QStringLiteral(": ") +
           QStringLiteral("Die Datenbank mit den Formulierungshilfen konnte nicht gelesen werden!") +
           QStringLiteral("*** ");
}

QString SentenceStore::fromStored(const QString& stored)
{
    QString text = stored;
    // CRLF is replaced first, so it becomes one line end and not two.
    text.replace(QStringLiteral("\r\n"), eol());
    text.replace(QChar(u'\r'), eol());
    return text;
}

QString SentenceStore::toStored(const QString& text)
{
    QString stored = text;
    stored.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    // After CRLF, each line end in the eol form becomes CR, the separator the database holds.
    stored.replace(eol(), QStringLiteral("\r"));
    return stored;
}

QByteArray SentenceStore::columnBytes(const QVariant& value)
{
    // NULL gives empty bytes, a BLOB is taken as is and any other value becomes its UTF-8 text, so
    // text and BLOB columns compare in one form.
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    return SentenceDatabase::textOf(value).toUtf8();
}

QByteArray SentenceStore::storedBytes(const QString& text)
{
    QByteArray bytes = toStored(text).toUtf8();
    // An empty text gives a null array; it is replaced by an empty non-null one, so the column is
    // written as an empty value.
    if (bytes.isNull())
        bytes = QByteArray("", 0);
    return bytes;
}

// ---- category lists -------------------------------------------------------------------------

SentenceStore::CategoryLists SentenceStore::GetCategories(const QString& classText) const
{
    CategoryLists lists;
    const auto cls = classNumber(classText);
    // A class text that is no whole number gives empty lists, just as a missing database does.
    if (!usable() || !cls)
        return lists;
    // A row qualifies when the class lies in Startklasse..Endklasse inclusive: class 7 matches
    // rows 5 to 8 and 7 to 7, but not 8 to 10. Rows with Note 2 or more are left out.
    QSqlQuery q = m_db->SQLSelect(QStringLiteral("SELECT Oberkategorie, Kategorie, Subkategorie, Nr FROM Saetze WHERE "
                                                 "Note < 2 and Startklasse <= ? AND Endklasse >= ? ORDER BY Nr"),
                                  {*cls, *cls});
    if (failed(q))
        return lists;
    QStringList criteria;
    QStringList supers;
    // Each row adds a "Kategorie : Subkategorie" line and, at the same position, its
    // super-category, so both lists stay aligned line by line.
    while (q.next()) {
        criteria.append(SentenceDatabase::textOf(q.value(1)) + QStringLiteral(" : ")
                        + SentenceDatabase::textOf(q.value(2)));
        supers.append(SentenceDatabase::textOf(q.value(0)));
    }
    if (failed(q))
        return lists;
    lists.criteria = criteria.join(eol());
    lists.superCategories = supers.join(eol());
    return lists;
}

QString SentenceStore::GetSuperCategories(const QString& classText) const
{
    const auto cls = classNumber(classText);
    if (!usable() || !cls)
        return {};
    QSqlQuery q = m_db->SQLSelect(QStringLiteral("SELECT DISTINCT Oberkategorie FROM Saetze WHERE Note < 2 and "
                                                 "Startklasse <= ? AND Endklasse >= ? ORDER BY Nr"),
                                  {*cls, *cls});
    return lineList(q);
}

QString SentenceStore::GetMainCats(const QString& classText, const QString& superCategory) const
{
    const auto cls = classNumber(classText);
    if (!usable() || !cls)
        return {};
    QSqlQuery q = m_db->SQLSelect(QStringLiteral("SELECT DISTINCT Kategorie FROM Saetze WHERE Oberkategorie = ? and "
                                                 "Note < 2 and Startklasse <= ? AND Endklasse >= ? ORDER BY Nr"),
                                  {superCategory, *cls, *cls});
    return lineList(q);
}

QString SentenceStore::GetSubCats(const QString& classText, const QString& superCategory,
                                  const QString& category) const
{
    const auto cls = classNumber(classText);
    if (!usable() || !cls)
        return {};
    QSqlQuery q = m_db->SQLSelect(
        QStringLiteral("SELECT DISTINCT Subkategorie FROM Saetze WHERE Oberkategorie = ? and Kategorie = ? and "
                       "Note < 2 and Startklasse <= ? AND Endklasse >= ? ORDER BY Nr"),
        {superCategory, category, *cls, *cls});
    return lineList(q);
}

QString SentenceStore::GetSubCatSections(const QString& classText, const QString& superCategory,
                                         const QString& category, const QString& subCategory) const
{
    const auto cls = classNumber(classText);
    if (!usable() || !cls)
        return {};
    // Unlike the lists above, this query has no Note < 2 filter, so every level of the criterion
    // is listed.
    QSqlQuery q = m_db->SQLSelect(
        QStringLiteral("SELECT DISTINCT Note FROM Saetze WHERE Oberkategorie = ? and Kategorie = ? and "
                       "Subkategorie = ? and Startklasse <= ? AND Endklasse >= ? ORDER BY Note"),
        {superCategory, category, subCategory, *cls, *cls});
    return lineList(q);
}

// ---- sentence blocks ------------------------------------------------------------------------

namespace {
// The block of a criterion at one level for one class; the older form of a criterion names no
// super-category.
const QString kWhereBlock = QStringLiteral(" where Oberkategorie = ? and Kategorie = ? and Subkategorie = ? and "
                                           "Note = ? and Startklasse <= ? and Endklasse >= ?");
const QString kWhereOldBlock =
    QStringLiteral(" where Kategorie = ? and Subkategorie = ? and Note = ? and Startklasse <= ? and Endklasse >= ?");
} // namespace

QString SentenceStore::blockText(const QString& statement, const QVariantList& values, bool numbered) const
{
    // Cleared first, so a failed or empty read leaves no bytes from an earlier block.
    m_lastBlockStored.clear();
    QSqlQuery q = m_db->SQLSelect(statement, values);
    if (failed(q) || !q.next()) {
        failed(q); // a step that failed is no missing block
        return {};
    }
    // The raw column bytes are kept apart from the converted text, in the form putBlockText
    // compares.
    m_lastBlockStored = columnBytes(q.value(0));
    const QString text = fromStored(SentenceDatabase::textOf(q.value(0)));
    // value(1) is Nr only for the numbered reads; GetSentences2CatNumber selects a single column
    // and passes numbered false.
    return numbered ? numberedLines(text, q.value(1)) : text;
}

QString SentenceStore::numberedLines(const QString& text, const QVariant& number)
{
    if (text.isEmpty())
        return {};
    // Each line gets the block number (read with legacy::Val) and its 1-based position, each
    // formatted with "###", joined by "-" and followed by two spaces. Every line, the last one
    // too, ends with eol.
    const int nr = legacy::Val(number.toString());
    QString out;
    const QStringList lines = text.split(eol());
    for (int i = 0; i < lines.size(); ++i) {
        out += legacy::Format(nr, QStringLiteral("###")) + QLatin1Char('-') + legacy::Format(i + 1, QStringLiteral("###"))
            + QStringLiteral("  ") + lines.at(i) + eol();
    }
    return out;
}

QString SentenceStore::GetSentences2Category(const QString& superCategory, const QString& category,
                                             const QString& subCategory, const QString& level, int classNo,
                                             bool useDu, bool numbered) const
{
    // The level must be a whole number: "2" selects Note 2, while a word selects no block.
    const auto note = levelNumber(level);
    if (!usable() || !note)
        return {};
    return blockText(QStringLiteral("select ") + column(useDu) + QStringLiteral(", Nr from Saetze") + kWhereBlock,
                     {superCategory, category, subCategory, *note, classNo, classNo}, numbered);
}

namespace {
struct OldCriterion {
    QString category;
    QString subCategory;
    QString level;
};

OldCriterion splitOldCriterion(const QString& line, const QString& separator)
{
    OldCriterion c;
    c.category = legacy::NthField(line, separator, 1).trimmed();
    const QString rest = legacy::NthField(line, separator, 2).trimmed();
    // The last character of the second field is the level and the rest, trimmed, is the
    // sub-category: "flüssig 2" gives "flüssig" and "2". An empty second field gives an empty
    // level, which matches no block.
    c.subCategory = rest.left(std::max<qsizetype>(0, rest.size() - 1)).trimmed();
    c.level = rest.right(1).trimmed();
    return c;
}
} // namespace

QString SentenceStore::GetSentences2Category(const QString& criterionAndLevel, int classNo, bool useDu,
                                             bool numbered) const
{
    const OldCriterion c = splitOldCriterion(criterionAndLevel, QStringLiteral(" : "));
    const auto note = levelNumber(c.level);
    if (!usable() || !note)
        return {};
    return blockText(QStringLiteral("select ") + column(useDu) + QStringLiteral(", Nr from Saetze") + kWhereOldBlock,
                     {c.category, c.subCategory, *note, classNo, classNo}, numbered);
}

QString SentenceStore::GetSentences2CatNumber(int number, const QString& classText, bool useDu) const
{
    const auto cls = classNumber(classText);
    if (!usable() || !cls)
        return {};
    // Only the first matching row is read, and it is never numbered.
    return blockText(QStringLiteral("select ") + column(useDu)
                         + QStringLiteral(" from Saetze where Nr = ? and Startklasse <= ? and Endklasse >= ?"),
                     {number, *cls, *cls}, false);
}

// Writes the block the where clause finds, but only when it finds exactly one, and only while it
// still holds what was loaded. Both are read inside the write transaction.
SentenceStore::BlockWrite SentenceStore::putBlockText(const QString& where, const QVariantList& keys, bool useDu,
                                                      const QByteArray& loaded, const QString& text)
{
    if (!m_db->beginWrite())
        return BlockWrite::Failed;
    QSqlQuery check = m_db->SQLSelect(QStringLiteral("select ") + column(useDu) + QStringLiteral(" from Saetze") + where,
                                      keys);
    if (!check.isActive()) {
        m_db->rollbackWrite();
        return BlockWrite::Failed;
    }
    int count = 0;
    QByteArray held;
    // Reading stops at a second row, since two matches already show the key is not unique.
    while (count < 2 && check.next()) {
        held = columnBytes(check.value(0));
        ++count;
    }
    const bool stepFailed = check.lastError().type() != QSqlError::NoError;
    // finish releases the select before the update runs.
    check.finish();
    if (stepFailed || count != 1) {
        m_db->rollbackWrite();
        return stepFailed ? BlockWrite::Failed : BlockWrite::NotUnique;
    }
    // loaded must be in the form columnBytes gives; a NULL column and an empty one both compare
    // equal to empty bytes.
    if (held != loaded) {
        m_db->rollbackWrite();
        return BlockWrite::ChangedMeanwhile;
    }
    // The new text comes first and the keys follow, matching the placeholder order of "SET col =
    // ?" and then the where clause.
    QVariantList values{storedBytes(text)};
    values += keys;
    if (!m_db->SQLExecute(QStringLiteral("UPDATE Saetze SET ") + column(useDu) + QStringLiteral("= ?") + where,
                          values)) {
        m_db->rollbackWrite();
        return BlockWrite::Failed;
    }
    // A second check after the update: any count but one rolls back.
    if (m_db->rowsAffected() != 1) {
        m_db->rollbackWrite();
        return BlockWrite::NotUnique;
    }
    return m_db->commitWrite() ? BlockWrite::Written : BlockWrite::Failed;
}

SentenceStore::BlockWrite SentenceStore::putSentencesIfUnchanged(const QString& superCategory, const QString& category,
                                                                 const QString& subCategory, const QString& level,
                                                                 int classNo, bool useDu, const QByteArray& loaded,
                                                                 const QString& text)
{
    const auto note = levelNumber(level);
    // Without a database, or with a level that is no whole number, nothing is written and Failed
    // comes back.
    if (!usable() || !note)
        return BlockWrite::Failed;
    return putBlockText(kWhereBlock, {superCategory, category, subCategory, *note, classNo, classNo}, useDu, loaded,
                        text);
}

SentenceStore::BlockWrite SentenceStore::putSentencesIfUnchanged(const QString& criterionAndLevel, int classNo,
                                                                 bool useDu, const QByteArray& loaded,
                                                                 const QString& text)
{
    // This form splits at ":" without blanks, unlike the reading form; after the trims, "A : B 2"
    // splits the same way in both.
    const OldCriterion c = splitOldCriterion(criterionAndLevel, QStringLiteral(":"));
    const auto note = levelNumber(c.level);
    if (!usable() || !note)
        return BlockWrite::Failed;
    return putBlockText(kWhereOldBlock, {c.category, c.subCategory, *note, classNo, classNo}, useDu, loaded, text);
}

// ---- number lookup and random choice -------------------------------------------------------

QString SentenceStore::getSentence2Number(int block, int variant, const QString& classText, bool useDu) const
{
    const QString text = GetSentences2CatNumber(block, classText, useDu);
    // variant is 1-based: 2 on a three-line block gives the second line, while 0, a negative
    // number or a number past the end gives the empty text.
    if (text.isEmpty() || variant < 1)
        return {};
    const QStringList lines = text.split(eol());
    return variant <= lines.size() ? lines.at(variant - 1) : QString();
}

QString SentenceStore::numberNotice(const QString& item, bool duFormSet)
{
    QString notice = QStringLiteral(" ***") + item + QStringLiteral(": ")
        + QStringLiteral("Kein Formulierungsbaustein mit dieser Satznummer!");
    if (duFormSet)
        notice += QStringLiteral(" ") + QStringLiteral("Sie haben bei den Voreinstellungen die Du-Form eingestellt!");
    notice += QStringLiteral("*** ");
    return notice;
}

QString SentenceStore::getSentences2NumList(const QString& numList, const QString& classText, bool duFormSet) const
{
    QString result;
    bool anyFailed = false;
    // Items are "block-variant" pairs separated by commas, e.g. "12-2, 7-1". An item without
    // exactly one "-" is skipped without a notice.
    const QStringList items = numList.split(QLatin1Char(','));
    for (const QString& raw : items) {
        const QString item = raw.trimmed();
        const QStringList parts = item.split(QLatin1Char('-'));
        if (parts.size() != 2)
            continue;
        const int block = legacy::Val(parts.at(0).trimmed());
        const int variant = legacy::Val(parts.at(1).trimmed());
        // duFormSet also selects the Du column for the lookup.
        QString text = getSentence2Number(block, variant, classText, duFormSet);
        // A block that could not be read is not said to be missing.
        if (m_readFailed) {
            anyFailed = true;
            text = readFailureNotice(item);
        } else if (text.isEmpty()) {
            text = numberNotice(item, duFormSet);
        }
        // Each item's text, notices included, is preceded by one space.
        result += QLatin1Char(' ') + text;
    }
    // Each item's read resets m_readFailed, so the flag is set here again from all items together.
    m_readFailed = anyFailed;
    return result;
}

void SentenceStore::setRandomSource(RandomSource source)
{
    m_random = std::move(source);
}

QString SentenceStore::GetRandSentence2Category(const QString& superCategory, const QString& category,
                                                const QString& subCategory, const QString& level, int classNo,
                                                bool useDu) const
{
    return pickVariant(GetSentences2Category(superCategory, category, subCategory, level, classNo, useDu, false));
}

// One line of a block, drawn at random; the empty text for an empty block.
QString SentenceStore::pickVariant(const QString& text) const
{
    if (text.isEmpty())
        return {};
    const QStringList lines = text.split(eol());
    const int n = int(lines.size());
    // An injected source gets the line count and gives a 1-based pick; the default draws from
    // 0..n-1 and adds one. Picks out of range are clamped, so a source returning 0 yields the
    // first line.
    int pick = m_random ? m_random(n) : int(QRandomGenerator::global()->bounded(n)) + 1;
    pick = std::clamp(pick, 1, n);
    return lines.at(pick - 1);
}

// ---- one read for a whole class --------------------------------------------------------------

namespace {
// The per-criterion queries bind the criterion as text, so they never match a row whose
// criterion is NULL or a BLOB: the whole-class reads leave those rows out as well.
const QString kTextCriterion = QStringLiteral("typeof(Oberkategorie) = 'text' and typeof(Kategorie) = 'text' and "
                                              "typeof(Subkategorie) = 'text' and ");
} // namespace

std::optional<QHash<SentenceStore::CriterionKey, QString>>
SentenceStore::classSections(const QString& classText) const
{
    // No database gives nothing, but a class text that is no number gives an empty map, so the
    // caller can tell a failure from a class without blocks.
    if (!usable())
        return std::nullopt;
    QHash<CriterionKey, QString> sections;
    const auto cls = classNumber(classText);
    if (!cls)
        return sections;
    // Grouping by the criterion and then the level gives each criterion's DISTINCT levels in
    // the order of "ORDER BY Note", as the per-criterion query does.
    QSqlQuery q = m_db->SQLSelect(QStringLiteral("SELECT Oberkategorie, Kategorie, Subkategorie, Note FROM Saetze "
                                                 "WHERE ") +
                                      kTextCriterion +
                                      QStringLiteral("Startklasse <= ? AND Endklasse >= ? GROUP BY Oberkategorie, "
                                                     "Kategorie, Subkategorie, Note ORDER BY Oberkategorie, "
                                                     "Kategorie, Subkategorie, Note"),
                                  {*cls, *cls});
    // failed() also records the cause for the teacher, as every other read does.
    if (failed(q))
        return std::nullopt;
    // Rows arrive sorted by criterion and then level, so each key's levels are appended in rising
    // order and joined by eol.
    while (q.next()) {
        const CriterionKey key{SentenceDatabase::textOf(q.value(0)), SentenceDatabase::textOf(q.value(1)),
                               SentenceDatabase::textOf(q.value(2))};
        const QString level = SentenceDatabase::textOf(q.value(3));
        const auto known = sections.find(key);
        if (known == sections.end())
            sections.insert(key, level);
        else
            *known += eol() + level;
    }
    if (failed(q)) // a step that failed leaves the levels incomplete
        return std::nullopt;
    return sections;
}

std::optional<QStringList> SentenceStore::randomVariants(const QList<RatedCriterion>& rated, int classNo,
                                                         bool useDu) const
{
    if (!usable())
        return std::nullopt;
    // All blocks of the class come from one read, keyed by criterion and whole-number level.
    std::unordered_map<BlockKey, QString, BlockKeyHash> blocks;
    // Table order: a per-criterion query without an index takes the first match in that order.
    QSqlQuery q = m_db->SQLSelect(QStringLiteral("select Oberkategorie, Kategorie, Subkategorie, Note, ") +
                                      column(useDu) + QStringLiteral(" from Saetze where ") + kTextCriterion +
                                      QStringLiteral("typeof(Note) in ('integer', 'real') and Note = "
                                                     "cast(Note as integer) and Startklasse <= ? and Endklasse >= ? "
                                                     "order by rowid"),
                                  {classNo, classNo});
    if (failed(q))
        return std::nullopt;
    while (q.next()) {
        BlockKey key{{SentenceDatabase::textOf(q.value(0)), SentenceDatabase::textOf(q.value(1)),
                      SentenceDatabase::textOf(q.value(2))},
                     q.value(3).toLongLong()};
        // try_emplace leaves an existing entry alone, so later rows with the same key are ignored.
        blocks.try_emplace(std::move(key), SentenceDatabase::textOf(q.value(4)));
    }
    if (failed(q))
        return std::nullopt;
    QStringList variants;
    variants.reserve(rated.size());
    for (const RatedCriterion& row : rated) {
        const auto level = levelNumber(row.level);
        // A level that is no whole number finds nothing. Like a missing block it gives the empty
        // text, so the result keeps one entry per rated row.
        const auto block = level ? blocks.find(BlockKey{row.criterion, *level}) : blocks.end();
        variants.append(block == blocks.end() ? QString() : pickVariant(fromStored(block->second)));
    }
    return variants;
}

std::optional<QStringList> SentenceStore::numberedBlocks(const QList<BlockRequest>& requests, bool useDu) const
{
    if (!usable())
        return std::nullopt;
    struct Found
    {
        QString text;
        QVariant number;
    };
    // The blocks asked for, class by class; only those are kept from each pass.
    std::map<int, std::unordered_map<BlockKey, std::optional<Found>, BlockKeyHash>> byClass;
    // Each request's key is entered empty before any read, and duplicate requests share one entry.
    for (const BlockRequest& r : requests)
        byClass[r.classNo].try_emplace(BlockKey{r.criterion, r.level});

    // One query per distinct class, taken in rising class order as the std::map sorts them.
    for (auto& [classNo, blocks] : byClass) {
        // Table order: a per-block query without an index takes the first match in that order.
        QSqlQuery q = m_db->SQLSelect(QStringLiteral("select Oberkategorie, Kategorie, Subkategorie, Note, ") +
                                          column(useDu) + QStringLiteral(", Nr from Saetze where ") + kTextCriterion +
                                          QStringLiteral("typeof(Note) in ('integer', 'real') and Note = "
                                                         "cast(Note as integer) and Startklasse <= ? and "
                                                         "Endklasse >= ? order by rowid"),
                                      {classNo, classNo});
        if (failed(q))
            return std::nullopt;
        while (q.next()) {
            const BlockKey key{{SentenceDatabase::textOf(q.value(0)), SentenceDatabase::textOf(q.value(1)),
                                SentenceDatabase::textOf(q.value(2))},
                               q.value(3).toLongLong()};
            const auto wanted = blocks.find(key);
            // Only a requested key that is still empty takes a row, so the first row in rowid
            // order wins.
            if (wanted != blocks.end() && !wanted->second)
                wanted->second = Found{SentenceDatabase::textOf(q.value(4)), q.value(5)};
        }
        if (failed(q))
            return std::nullopt;
    }

    QStringList texts;
    texts.reserve(requests.size());
    for (const BlockRequest& r : requests) {
        // at cannot throw here, since every request's class and key were inserted above.
        const std::optional<Found>& found = byClass.at(r.classNo).at(BlockKey{r.criterion, r.level});
        texts.append(found ? numberedLines(fromStored(found->text), found->number) : QString());
    }
    return texts;
}

// ---- standard sentences ---------------------------------------------------------------------

QString SentenceStore::GetStdCategories() const
{
    if (!usable())
        return {};
    QSqlQuery q = m_db->SQLSelect(QStringLiteral("SELECT DISTINCT Kategorie FROM Standardsaetze ORDER BY Kategorie"));
    if (failed(q))
        return {};
    QStringList items;
    while (q.next())
        items.append(SentenceDatabase::textOf(q.value(0)));
    if (failed(q))
        return {};
    // Umlauts sort as a German reader expects, not by their code points.
    QCollator collator{QLocale(QLocale::German, QLocale::Germany)};
    // stable_sort keeps the SQL order for names the collator rates equal.
    std::stable_sort(items.begin(), items.end(),
                     [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    return items.join(eol());
}

QString SentenceStore::GetSentences2CategoryStd(const QString& category) const
{
    if (!usable())
        return {};
    // Appendixnr 0 selects the main sentences. Without ORDER BY they come in the order SQLite
    // returns them.
    QSqlQuery q = m_db->SQLSelect(
        QStringLiteral("select Sentence from Standardsaetze where Kategorie = ? and Appendixnr = 0"), {category});
    return lineList(q);
}

QString SentenceStore::GetAppendices2StdSentences(const QString& category, int sentenceNo) const
{
    if (!usable())
        return {};
    // The appendices of one main sentence are the rows with its Satznr and an Appendixnr above 0.
    QSqlQuery q = m_db->SQLSelect(
        QStringLiteral("select Sentence from Standardsaetze where Kategorie = ? and Satznr = ? and Appendixnr > 0"),
        {category, sentenceNo});
    return lineList(q);
}

// ---- conduct grades -------------------------------------------------------------------------

QString SentenceStore::GetKopfnotenMainCats() const
{
    if (!usable())
        return {};
    // Only rows with Satznr 0 are listed, ordered by their group number.
    QSqlQuery q = m_db->SQLSelect(
        QStringLiteral("SELECT DISTINCT Kategorie FROM Kopfnotensaetze WHERE  Satznr = 0  ORDER BY Satzgruppennr"));
    return lineList(q);
}

QString SentenceStore::GetKopfnotenSubCats(const QString& mainCategory) const
{
    if (!usable())
        return {};
    QSqlQuery q = m_db->SQLSelect(QStringLiteral("SELECT DISTINCT Unterkategorie FROM Kopfnotensaetze WHERE "
                                                 "Kategorie = ? and Satznr = 0 ORDER BY Satzgruppennr"),
                                  {mainCategory});
    return lineList(q);
}

QString SentenceStore::getKopfnotenSentence(const QString& sentenceGroup, int rating, bool isMale, bool useDu) const
{
    Q_UNUSED(isMale); // the caller applies the pupil's sex when it forms the text
    if (!usable())
        return {};
    // Rating 1 gives Satznr 5, rating 5 gives 1 and rating 6 gives 0; any rating below 1 also
    // gives 0.
    const int n = rating >= 1 ? 6 - rating : 0;
    // The group number travels as text; the integer column compares it by value.
    QSqlQuery q = m_db->SQLSelect(QStringLiteral("SELECT Kategorie, Unterkategorie, Satz, DuSatz FROM Kopfnotensaetze "
                                                 "WHERE Satzgruppennr = ? and Satznr = ? ORDER BY Satzgruppennr"),
                                  {sentenceGroup, n});
    if (failed(q) || !q.next()) {
        failed(q);
        return {};
    }
    // Column 3 holds DuSatz and column 2 holds Satz.
    return SentenceDatabase::textOf(q.value(useDu ? 3 : 2));
}

namespace {
const QString kWhereGroupHead =
    QStringLiteral(" where Satzgruppennr = ? and Kategorie = ? and Unterkategorie = ? and Satznr = 0");

// Sets one column of a sentence group's head row (Satznr 0), only while every such row still holds
// what was read (holdsLoaded). The failure text is followed by the error code.
SentenceStore::GroupHeadWrite updateGroupHead(SentenceDatabase* db, const QString& column, const QVariant& value,
                                              const QString& mainCategory, const QString& subCategory,
                                              const QString& sentenceGroup, const QString& failure,
                                              const std::function<bool(const QVariant&)>& holdsLoaded)
{
    SentenceStore::GroupHeadWrite result;
    if (!db) {
        // Without a database the failure text ends in -1, since there is no error code to ask for.
        result.failure = failure + QString::number(-1);
        return result;
    }
    const QVariantList keys{sentenceGroup, mainCategory, subCategory};
    // fail rolls back and appends the database's error code, so every failure after beginWrite
    // also ends the transaction.
    const auto fail = [&] {
        db->rollbackWrite();
        result.failure = failure + QString::number(db->ErrorCode());
        return result;
    };
    if (!db->beginWrite())
        return fail();
    QSqlQuery check = db->SQLSelect(
        QStringLiteral("SELECT ") + column + QStringLiteral(" FROM Kopfnotensaetze") + kWhereGroupHead, keys);
    if (!check.isActive())
        return fail();
    // Every head row with these keys is checked. The first one that no longer holds the loaded
    // value stops the loop and returns its current text in storedNow.
    while (check.next()) {
        if (!holdsLoaded(check.value(0))) {
            result.changedMeanwhile = true;
            result.storedNow = SentenceDatabase::textOf(check.value(0));
            break;
        }
    }
    check.finish();
    // A change found rolls back with no failure text; the caller recognises it by
    // changedMeanwhile.
    if (result.changedMeanwhile) {
        db->rollbackWrite();
        return result;
    }
    // Unlike putBlockText, the number of rows updated is not checked: all head rows matching the
    // keys are set, including none.
    if (!db->SQLExecute(QStringLiteral("UPDATE Kopfnotensaetze SET ") + column + QStringLiteral(" = ?") +
                            kWhereGroupHead,
                        QVariantList{value} + keys))
        return fail();
    if (!db->commitWrite())
        return fail();
    return result;
}

// Each failure text ends in a colon, and updateGroupHead appends the error code directly after it.
const QString kWeightFailure = QStringLiteral("Fehler beim Aktualisieren der Kopfnoten-Gewichtung:");
const QString kTextFailure = QStringLiteral("Fehler beim Aktualisieren der SGN-Formulierung:");
} // namespace

// The weight is compared as the record read it: the stored text as a number.
SentenceStore::GroupHeadWrite SentenceStore::putGewichtIfUnchanged(const QString& mainCategory,
                                                                   const QString& subCategory,
                                                                   const QString& sentenceGroup, double loaded,
                                                                   double weight)
{
    // The held value is read as text and turned into a number with legacy::valDouble before the
    // exact == against loaded.
    return updateGroupHead(
        m_db, QStringLiteral("Gewicht"), weight, mainCategory, subCategory, sentenceGroup, kWeightFailure,
        [loaded](const QVariant& held) { return legacy::valDouble(SentenceDatabase::textOf(held)) == loaded; });
}

SentenceStore::GroupHeadWrite SentenceStore::putSatzIfUnchanged(const QString& mainCategory, const QString& subCategory,
                                                                const QString& sentenceGroup, const QString& loaded,
                                                                const QString& text)
{
    // The text is compared exactly, case and blanks included.
    return updateGroupHead(m_db, QStringLiteral("Satz"), text, mainCategory, subCategory, sentenceGroup, kTextFailure,
                           [&loaded](const QVariant& held) { return SentenceDatabase::textOf(held) == loaded; });
}

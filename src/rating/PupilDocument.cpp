#include "PupilDocument.h"

#include "FileName.h"
#include "LegacyText.h"
#include "RegularFile.h"
#include "SafeSave.h"
#include "Schueler.h"

#include <QCryptographicHash>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <sys/stat.h>

namespace {

const QString kRoot = QStringLiteral("KorvenalKopfnoten");
// Our documents are two levels deep; anything far deeper is no pupil document, and the DOM
// parser slows down sharply with depth.
constexpr int kMaxDepth = 32;

PupilDocument::ReadResult
rejected(const QString& why,
         PupilDocument::ReadResult::Status status = PupilDocument::ReadResult::Status::NotAPupilDocument)
{
    PupilDocument::ReadResult result;
    result.status = status;
    result.errorText = why;
    return result;
}

// A quick pass over the text before the DOM parser sees it: well-formed and not too deep.
QString shapeProblem(const QByteArray& bytes)
{
    QXmlStreamReader reader(bytes);
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++depth > kMaxDepth)
                return QStringLiteral("zu tief verschachtelt");
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    return reader.hasError() ? reader.errorString() : QString();
}

// XML 1.0 cannot hold control characters or unpaired surrogates: a name with them would make
// the document unreadable, so they are left out.
QString xmlSafe(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out.append(c);
            out.append(text.at(++i));
            continue;
        }
        const char16_t u = c.unicode();
        const bool allowed =
            u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF) || (u >= 0xE000 && u <= 0xFFFD);
        if (allowed)
            out.append(c);
    }
    return out;
}

} // namespace

PupilDocument::ReadResult PupilDocument::read(const QByteArray& bytes, Schueler& s)
{
    if (bytes.size() > kMaxBytes)
        return rejected(QStringLiteral("zu groß"));
    if (const QString problem = shapeProblem(bytes); !problem.isEmpty())
        return rejected(problem);
    QDomDocument doc;
    QString parseError;
    if (!doc.setContent(bytes, &parseError))
        return rejected(parseError);
    const QDomElement root = doc.documentElement();
    if (root.tagName() != kRoot)
        return rejected(QStringLiteral("Wurzelelement ist nicht \"%1\"").arg(kRoot));

    ReadResult result;
    result.status = ReadResult::Status::Read;
    // Elements are taken in document order, each by its first child's text.
    for (QDomNode child = root.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (!child.isElement())
            continue;
        result.hadChildren = true;
        const QDomNode first = child.firstChild();
        if (!first.isText()) // also CDATA; an element without text is skipped
            continue;
        const QString text = first.nodeValue();
        const QString tag = child.toElement().tagName();
        if (tag == QLatin1String("Vorname")) {
            s.setVorname(text);
            result.vorname = true;
        } else if (tag == QLatin1String("Name")) {
            s.setName(text);
            result.name = true;
        } else if (tag == QLatin1String("Klasse")) {
            s.setKlasse(legacy::Val(text));
            result.klasse = true;
        } else if (tag == QLatin1String("Geschlecht")) {
            // The sex popup knows only 0 and 1; anything else leaves the record as it was.
            bool ok = false;
            const int value = text.trimmed().toInt(&ok);
            if (ok && (value == 0 || value == 1)) {
                s.setGeschlecht(value);
                result.geschlecht = true;
            }
        } else if (tag == QLatin1String("Kopfnoten")) {
            const QString digits = text.trimmed();
            s.setKopfnoten(digits);
            result.kopfnoten = true;
            result.ratings = digits.size();
        }
    }
    return result;
}

PupilDocument::ReadResult PupilDocument::readFile(const QString& path, Schueler& s)
{
    // A save of this document that was killed midway left its temporary file beside it.
    SafeSave::removeLeftovers(path);
    QFile file(path);
    QString why;
    if (!RegularFile::openForReading(file, &why))
        return rejected(why, ReadResult::Status::Unreadable);
    if (file.size() > kMaxBytes)
        return rejected(QStringLiteral("zu groß"));
    const QByteArray bytes = file.read(kMaxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return rejected(RegularFile::readFailedText(), ReadResult::Status::Unreadable);
    ReadResult result = read(bytes, s);
    if (result.accepted()) {
        result.stamp = Stamp::of(bytes);
        result.stamp.device = folderDevice(path);
    }
    return result;
}

QString PupilDocument::namesIn(const QString& path)
{
    QFile file(path);
    if (!RegularFile::openForReading(file))
        return {};
    QXmlStreamReader reader(file.read(kMaxBytes));
    QString vorname;
    QString name;
    int depth = 0;
    while (!reader.atEnd() && depth <= kMaxDepth) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement)
            --depth;
        if (token != QXmlStreamReader::StartElement)
            continue;
        ++depth;
        const bool isVorname = reader.name() == QLatin1String("Vorname");
        if (depth != 2 || (!isVorname && reader.name() != QLatin1String("Name")))
            continue;
        const QString text = reader.readElementText(QXmlStreamReader::SkipChildElements);
        --depth; // the element's end is read with its text
        if (!reader.hasError())
            (isVorname ? vorname : name) = text.simplified();
    }
    return (vorname + QLatin1Char(' ') + name).trimmed();
}

QByteArray PupilDocument::toXml(const Schueler& s)
{
    QDomDocument doc;
    doc.appendChild(
        doc.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    QDomElement root = doc.createElement(kRoot);
    doc.appendChild(root);
    const auto add = [&](const QString& tag, const QString& text) {
        QDomElement element = doc.createElement(tag);
        // A parser drops text of blanks only, but keeps it in a CDATA section.
        const bool blankOnly = !text.isEmpty() && text.trimmed().isEmpty();
        element.appendChild(blankOnly ? QDomNode(doc.createCDATASection(text)) : QDomNode(doc.createTextNode(text)));
        root.appendChild(element);
    };
    add(QStringLiteral("Version"), QStringLiteral("1"));
    add(QStringLiteral("Vorname"), xmlSafe(s.getVorname()));
    add(QStringLiteral("Name"), xmlSafe(s.getName()));
    add(QStringLiteral("Geschlecht"), QString::number(s.getGeschlecht()));
    add(QStringLiteral("Kopfnoten"), s.getKopfnotenString());
    return doc.toByteArray(2);
}

bool PupilDocument::writeFile(const Schueler& s, const QString& path, QString* errorText, Stamp* written)
{
    const QByteArray bytes = toXml(s);
    if (!SafeSave::write(path, bytes, errorText))
        return false;
    if (written) {
        *written = Stamp::of(bytes);
        written->device = folderDevice(path);
    }
    return true;
}

PupilDocument::Stamp PupilDocument::Stamp::of(const QByteArray& bytes)
{
    return {bytes.size(), QCryptographicHash::hash(bytes, QCryptographicHash::Sha256)};
}

QString PupilDocument::Stamp::toText() const
{
    return isKnown() ? QStringLiteral("%1:%2").arg(size).arg(QString::fromLatin1(hash.toHex())) : QString();
}

PupilDocument::Stamp PupilDocument::Stamp::fromText(const QString& text)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    bool ok = false;
    const qint64 size = text.left(colon).toLongLong(&ok);
    const QByteArray hash = QByteArray::fromHex(text.mid(colon + 1).toLatin1());
    if (colon < 0 || !ok || size < 0 || hash.size() != 32)
        return {};
    return {size, hash};
}

PupilDocument::DiskState PupilDocument::diskState(const QString& path, const Stamp& stamp)
{
    // A pulled medium leaves its empty mount folder behind, on the local disk.
    if (stamp.device && folderDevice(path) != stamp.device)
        return DiskState::Gone;
    // Only the file was deleted, its folder is still on the same medium: writing it again loses nothing.
    // Without a known device a folder left behind by a pulled medium looks the same, so that one is asked.
    if (!QFileInfo::exists(path))
        return stamp.isKnown() && !stamp.device ? DiskState::Gone : DiskState::Missing;
    // The size first: a FIFO or a huge file is never opened, and most changes show here already.
    const QFileInfo info(path);
    if (!stamp.isKnown() || !info.isFile() || info.size() != stamp.size)
        return DiskState::Changed;
    QFile file(path);
    if (!RegularFile::openForReading(file))
        return DiskState::Changed;
    // The bytes decide: a rewrite of the same length within one tick of the file clock keeps size and time.
    const QByteArray bytes = file.read(stamp.size + 1);
    if (file.error() != QFileDevice::NoError)
        return DiskState::Changed;
    return Stamp::of(bytes).hash == stamp.hash && bytes.size() == stamp.size ? DiskState::Unchanged
                                                                             : DiskState::Changed;
}

std::optional<quint64> PupilDocument::folderDevice(const QString& path)
{
    // As the save writes: beside a link's target.
    QFileInfo info(path);
    for (int depth = 0; depth < 128 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    struct stat st;
    if (::stat(QFile::encodeName(info.absolutePath()).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    return quint64(st.st_dev);
}

QString PupilDocument::suggestedFileName(const Schueler& s)
{
    return FileName::fromText(s.getName() + QStringLiteral(", ") + s.getVorname()) + QStringLiteral(".kvk");
}

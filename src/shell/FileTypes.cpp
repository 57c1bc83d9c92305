/*
 * Holds the program's seven file types as constants, each with a name, an extension and a Mac type
 * and creator. byName finds a type by its exact name. filters turns a list of names into chooser
 * filter strings through byName and FileType::filter.
 */
#include "FileTypes.h"

const FileType FileTypes::pText{QStringLiteral("text"), QString(), QStringLiteral("TEXT"),
                                QStringLiteral("R*ch")};
// Three types use ".vqd", so their chooser filters match the same files and differ only in the
// name shown.
const FileType FileTypes::pVireoNewdatabase{QStringLiteral("Vireo/newdatabase"), QStringLiteral(".vqd"),
                                            QStringLiteral("????"), QStringLiteral("????")};
const FileType FileTypes::pVireoDatabase{QStringLiteral("Vireo/database"), QStringLiteral(".vqd"),
                                         QStringLiteral("Vdb2"), QStringLiteral("VQv2")};
const FileType FileTypes::pKVDocSentenceDB{QStringLiteral("KVDoc/SentenceDB"), QStringLiteral(".vqd"),
                                           QStringLiteral("????"), QStringLiteral("KVAb")};
const FileType FileTypes::pApplicationBinary{QStringLiteral("application/binary"), QString(), QString(),
                                             QString()};
const FileType FileTypes::pKVDocSchuelerXML{QStringLiteral("KVDoc/schueler"), QStringLiteral(".kvk"),
                                            QStringLiteral("TEXT"), QStringLiteral("KVAb")};
const FileType FileTypes::pApplicationText{QStringLiteral("application/text"), QStringLiteral(".txt"),
                                           QStringLiteral("TEXT"), QStringLiteral("????")};

QString FileType::filter() const {
    // pKVDocSchuelerXML gives "KVDoc/schueler (*.kvk)"; pText, which has no extension, gives "text
    // (*)".
    const QString pattern = extension.isEmpty() ? QStringLiteral("*") : QStringLiteral("*") + extension;
    return name + QStringLiteral(" (") + pattern + QStringLiteral(")");
}

const FileType* FileTypes::byName(const QString& name) {
    // The comparison is case-sensitive, so "kvdoc/schueler" finds nothing and returns null.
    for (const FileType* type : {&pText, &pVireoNewdatabase, &pVireoDatabase, &pKVDocSentenceDB,
                                 &pApplicationBinary, &pKVDocSchuelerXML, &pApplicationText}) {
        if (type->name == name)
            return type;
    }
    return nullptr;
}

QStringList FileTypes::filters(const QStringList& names) {
    // Filters follow the order of names; a name given twice yields its filter twice, and an empty
    // list yields an empty result.
    QStringList out;
    for (const QString& name : names) {
        if (const FileType* type = byName(name))
            out.append(type->filter());
    }
    return out;
}

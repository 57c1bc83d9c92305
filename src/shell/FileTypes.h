#pragma once
#include <QString>
#include <QStringList>

// A file type the program names: Linux matches files by extension only, so the Mac type and
// creator are kept for the record but select nothing.
struct FileType {
    QString name;
    QString extension; // with the dot, or empty
    QString macType;
    QString macCreator;

    // Name filter for a file chooser, e.g. "KVDoc/schueler (*.kvk)"; "(*)" when there is no extension.
    QString filter() const;
};

// The program's seven file types, in their registration order.
class FileTypes {
  public:
    static const FileType pText;
    static const FileType pVireoNewdatabase;
    static const FileType pVireoDatabase;
    static const FileType pKVDocSentenceDB;
    static const FileType pApplicationBinary;
    static const FileType pKVDocSchuelerXML;
    static const FileType pApplicationText;

    // The type of that name ("KVDoc/schueler"); null for an unknown name.
    static const FileType* byName(const QString& name);
    // Chooser filters for the named types (unknown names are left out).
    static QStringList filters(const QStringList& names);
};

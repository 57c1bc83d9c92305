#pragma once
#include <QByteArray>
#include <QString>

class Schueler;

// The pupil document: a small XML file with the root "KorvenalKopfnoten" and the children
// "Version", "Vorname", "Name", "Geschlecht" and "Kopfnoten" (one digit per criterion row).
// Free of widgets: the rating window shows what the reader found in its controls.
class PupilDocument
{
public:
    // A pupil document is a few hundred bytes; anything far larger is not one.
    static constexpr qint64 kMaxBytes = 1024 * 1024;

    struct ReadResult
    {
        enum class Status {
            Read,              // the root was right; the record holds what the document had
            NotAPupilDocument, // not XML, wrong root, too large or too deep: the record is untouched
            Unreadable,        // the file could not be opened
        };
        Status status = Status::NotAPupilDocument;
        QString errorText; // why it was not read (for the teacher or a log)
        // Which elements were taken over, so the window can show them.
        bool hadChildren = false;
        bool vorname = false;
        bool name = false;
        bool geschlecht = false;
        bool klasse = false;
        bool kopfnoten = false;

        bool accepted() const { return status == Status::Read; }
    };

    // Reads a document into a record that was just loaded from the database.
    static ReadResult read(const QByteArray& bytes, Schueler& s);
    static ReadResult readFile(const QString& path, Schueler& s);

    // The document text of a record (UTF-8).
    static QByteArray toXml(const Schueler& s);
    // Writes the document through a temporary file; the old file stays whole on failure.
    static bool writeFile(const Schueler& s, const QString& path, QString* errorText = nullptr);

    // "Name, Vorname.kvk", with characters a file name cannot hold replaced.
    static QString suggestedFileName(const Schueler& s);
};

#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

class Schueler;

// The pupil document: a small XML file with the root "KorvenalKopfnoten" and the children
// "Version", "Vorname", "Name", "Geschlecht" and "Kopfnoten" (one digit per criterion row).
// Free of widgets: the rating window shows what the reader found in its controls.
class PupilDocument
{
public:
    // A pupil document is a few hundred bytes; anything far larger is not one.
    static constexpr qint64 kMaxBytes = 1024 * 1024;

    // What a document file held when this program last read or wrote it, so a save can tell whether
    // another program (or another window) changed or replaced the file since.
    struct Stamp
    {
        qint64 size = -1; // -1: nothing read or written yet
        QByteArray hash;
        // The device of the document's folder then. Kept in memory only: a medium plugged in again
        // may get another number.
        std::optional<quint64> device;
        bool isKnown() const { return size >= 0; }
        static Stamp of(const QByteArray& bytes);
        // "size:sha256-hex", empty when unknown; what a recovery record keeps of it.
        QString toText() const;
        static Stamp fromText(const QString& text);
    };
    enum class DiskState {
        Unchanged, // the file holds what the stamp describes
        Missing,   // there is no file, and its folder is where it was (or nothing was read or written
                   // there): writing it replaces nobody's work
        Changed,   // other contents, no regular file, or unreadable: someone else's now
        Gone,      // the folder is gone or now lies on another device, or the file was deleted from a
                   // folder whose device is unknown
    };
    static DiskState diskState(const QString& path, const Stamp& stamp);
    // The device of the folder a file lies (or would lie) in, links followed; none when that
    // folder is not there.
    static std::optional<quint64> folderDevice(const QString& path);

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
        qsizetype ratings = 0; // characters in "Kopfnoten": one per criterion of the library it was written for
        Stamp stamp;           // of the bytes read (readFile only)

        bool accepted() const { return status == Status::Read; }
    };

    // Reads a document into a record that was just loaded from the database.
    static ReadResult read(const QByteArray& bytes, Schueler& s);
    static ReadResult readFile(const QString& path, Schueler& s);

    // "Vorname Name" as far as a file holds them, even one the reader refuses (cut short, damaged
    // further on), so a message can name the pupil; empty when none was found.
    static QString namesIn(const QString& path);

    // The document text of a record (UTF-8).
    static QByteArray toXml(const Schueler& s);
    // Writes the document through a temporary file; the old file stays whole on failure.
    // written (when given) gets the stamp of what is now in the file.
    static bool writeFile(const Schueler& s, const QString& path, QString* errorText = nullptr,
                          Stamp* written = nullptr);

    // "Name, Vorname.kvk", with characters a file name cannot hold replaced.
    static QString suggestedFileName(const Schueler& s);
};

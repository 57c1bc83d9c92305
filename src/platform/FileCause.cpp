/*
 * Turns an errno value into a German phrase naming the cause, each phrase beginning in lower case.
 * The access changes the wording only for permission, missing-path and I/O errors. Any code not
 * listed gives its number: 9999 gives "unbekannter Fehler (Code 9999)".
 */
#include "FileCause.h"

#include <cerrno>

QString FileCause::text(int code, Access access)
{
    const bool reading = access == Access::Reading;
    switch (code) {
    // A full quota is told as a full medium.
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("der Datenträger ist voll");
    case EROFS:
        return QStringLiteral("der Datenträger ist schreibgeschützt");
    case EACCES:
    case EPERM:
        // Reading is refused by the file itself or by a folder on its way.
        return reading ? QStringLiteral("keine Leserechte für die Datei oder ihren Ordner")
                       : QStringLiteral("keine Schreibrechte im Ordner der Datei");
    // When writing, ENOENT means a folder on the path is gone, since creating a file in an
    // existing folder does not fail with it.
    case ENOENT:
        return reading ? QStringLiteral("die Datei ist nicht vorhanden")
                       : QStringLiteral("der Ordner ist nicht mehr vorhanden");
    case ENOTDIR:
        return QStringLiteral("der Ordner ist nicht mehr vorhanden");
    // These four codes share one message: the medium is reported as disconnected.
    case ENODEV:
    case ENXIO:
    case ESTALE:
    case ENOTCONN:
        return QStringLiteral("der Datenträger ist nicht mehr verbunden");
    case EIO:
        return reading ? QStringLiteral("der Datenträger meldet einen Lesefehler")
                       : QStringLiteral("der Datenträger meldet einen Schreibfehler");
    // ENOTEMPTY comes, for instance, when a rename would replace a non-empty folder.
    case EISDIR:
    case ENOTEMPTY:
        return QStringLiteral("unter diesem Namen gibt es einen Ordner");
    case ENAMETOOLONG:
        return QStringLiteral("der Dateiname ist zu lang");
    case EFBIG:
        return QStringLiteral("die Datei ist zu groß für den Datenträger");
    case ELOOP:
        return QStringLiteral("zu viele symbolische Verknüpfungen (Verknüpfung auf sich selbst?)");
    case EEXIST:
        return QStringLiteral("die Datei ist bereits vorhanden");
    case EINVAL:
        // A name a FAT-formatted stick cannot hold (":", "?", "*" and the like).
        return QStringLiteral("der Dateiname ist auf diesem Datenträger nicht erlaubt");
    case EXDEV:
        return QStringLiteral("die Datei liegt auf einem anderen Datenträger als ihr Ordner");
    case EBUSY:
        return QStringLiteral("die Datei oder ihr Ordner wird gerade vom System benutzt");
    case ETXTBSY:
        return QStringLiteral("die Datei wird gerade von einem laufenden Programm benutzt");
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case EAGAIN:
        // A lock another program holds on the file.
        return QStringLiteral("die Datei wird gerade von einem anderen Programm benutzt");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("zu viele Dateien sind gerade geöffnet");
    case ENOMEM:
        return QStringLiteral("zu wenig Arbeitsspeicher");
    // Timeouts and unreachable hosts are all told as a network drive that does not answer.
    case ETIMEDOUT:
    case EHOSTDOWN:
    case EHOSTUNREACH:
        return QStringLiteral("der Netzwerk-Datenträger antwortet nicht");
    default:
        return QStringLiteral("unbekannter Fehler (Code %1)").arg(code);
    }
}

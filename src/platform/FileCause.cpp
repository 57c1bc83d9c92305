#include "FileCause.h"

#include <cerrno>

QString FileCause::text(int code, Access access)
{
    const bool reading = access == Access::Reading;
    switch (code) {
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
    case ENOENT:
        return reading ? QStringLiteral("die Datei ist nicht vorhanden")
                       : QStringLiteral("der Ordner ist nicht mehr vorhanden");
    case ENOTDIR:
        return QStringLiteral("der Ordner ist nicht mehr vorhanden");
    case ENODEV:
    case ENXIO:
    case ESTALE:
    case ENOTCONN:
        return QStringLiteral("der Datenträger ist nicht mehr verbunden");
    case EIO:
        return reading ? QStringLiteral("der Datenträger meldet einen Lesefehler")
                       : QStringLiteral("der Datenträger meldet einen Schreibfehler");
    case EISDIR:
        return QStringLiteral("unter diesem Namen gibt es einen Ordner");
    case ENAMETOOLONG:
        return QStringLiteral("der Dateiname ist zu lang");
    case EFBIG:
        return QStringLiteral("die Datei ist zu groß für den Datenträger");
    default:
        return QStringLiteral("unbekannter Fehler (Code %1)").arg(code);
    }
}

#pragma once
#include <QString>
#include <QUrl>

// The maker's web server and the pages of it the program opens or reads.
namespace MakerWeb {

inline QString host() {
    return QStringLiteral("www.ostrelin.de");
}

// The product page, opened by every link button and "Internet-Support...".
inline QUrl productPage() {
    return QUrl(QStringLiteral("https://") + host() + QStringLiteral("/p/korven/"));
}

// The page naming the latest version, read by the update check.
inline QUrl versionPage() {
    return QUrl(QStringLiteral("https://") + host() +
                QStringLiteral("/products/korven/versioninfo_10_mac.php"));
}

} // namespace MakerWeb

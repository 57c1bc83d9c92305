/*
 * Sets up a small tmpfs for a print test, optionally holding an earlier PDF of the given name, and
 * afterwards checks that a refused print left it untouched. fill() must run before the print.
 * verifyRefused() checks the last shown dialog against the file's path and against the reason
 * SafeSave::write itself reports for that path.
 */
#include "FullDiskPdf.h"

#include "SafeSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {
const QByteArray kEarlier("%PDF-1.4 voriger Ausdruck");
}

FullDiskPdf::FullDiskPdf(const QString& fileName, bool existing)
    : m_fileName(fileName), m_path(m_disk.filePath(fileName)), m_existing(existing)
{}

bool FullDiskPdf::fill()
{
    if (m_existing) {
        QFile file(m_path);
        // A short write counts as failure, because verifyRefused later compares the file's whole
        // content with kEarlier.
        if (!file.open(QIODevice::WriteOnly) || file.write(kEarlier) != kEarlier.size())
            return false;
    }
    return m_disk.fill();
}

void FullDiskPdf::verifyRefused(const FakePlatformServices::Shown& shown) const
{
    QCOMPARE(shown.header, QStringLiteral("Drucken nicht möglich!"));
    QVERIFY2(shown.text.contains(m_path), qPrintable(shown.text));
    QFile file(m_path);
    QCOMPARE(file.exists(), m_existing);
    if (m_existing) {
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), kEarlier);
    }
    QStringList expectedFiles{QStringLiteral("filler")};
    if (m_existing)
        expectedFiles.prepend(m_fileName);
    expectedFiles.sort();
    // Only the filler and, when there is one, the earlier file may be in the folder, hidden files
    // included, so a leftover temporary file fails the comparison.
    QCOMPARE(QDir(QFileInfo(m_path).path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expectedFiles);
    // The reason is the one a save to that file meets.
    QString cause;
    QVERIFY(!SafeSave::write(m_path, QByteArray(64 * 1024, 'x'), &cause));
    QVERIFY2(!cause.isEmpty() && shown.text.contains(cause), qPrintable(shown.text));
}

#pragma once
// A PDF to be printed onto a full disk, with or without an earlier file of its name: the print
// must be refused, say so and why, and leave the disk as it was.
#include "FakePlatformServices.h"
#include "SmallDisk.h"

#include <QByteArray>
#include <QString>

class FullDiskPdf
{
public:
    FullDiskPdf(const QString& fileName, bool existing);

    bool isMounted() const { return m_disk.isMounted(); }
    QString refusal() const { return m_disk.refusal(); }
    QString path() const { return m_path; }

    // Writes the earlier file (when there is one), then fills the disk.
    bool fill();

    // The refusal shown last names the file and the reason a save to it meets; the earlier file is
    // there as it was, no empty or temporary file is left. Check QTest::currentTestFailed() after.
    void verifyRefused(const FakePlatformServices::Shown& shown) const;

private:
    SmallDisk m_disk{QStringLiteral("64k")};
    QString m_fileName;
    QString m_path;
    bool m_existing;
};

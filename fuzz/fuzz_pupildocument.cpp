// The pupil document reader: any bytes are read or refused whole, and what is read survives a
// write and a second read into a fresh record.
#include "FuzzSupport.h"
#include "PupilDocument.h"
#include "Schueler.h"

#include <QStringList>
#include <memory>

namespace {

// A record as the rating window loads it from the database: two main categories, four criteria.
std::unique_ptr<Schueler> freshRecord()
{
    auto s = std::make_unique<Schueler>();
    int id = 0;
    const auto add = [&](const char* main, const char* sub, const char* sgn, double weight) {
        ++id;
        s->AddKNTableRow(id, QString::fromUtf8(main), QString::fromUtf8(sub), QString::fromUtf8(sgn),
                         QStringLiteral("Kriterium %1").arg(id), weight, 0, true);
    };
    add("Arbeitsverhalten", "", "", 0);
    add("Arbeitsverhalten", "Sorgfalt", "", 0);
    add("Arbeitsverhalten", "Sorgfalt", "1", 1);
    add("Arbeitsverhalten", "Sorgfalt", "5", 2);
    add("Arbeitsverhalten", "Selbstständigkeit", "", 0);
    add("Arbeitsverhalten", "Selbstständigkeit", "2", 1);
    add("Sozialverhalten", "", "", 0);
    add("Sozialverhalten", "Regeln", "", 0);
    add("Sozialverhalten", "Regeln", "4", 0.5);
    return s;
}

QString describe(const Schueler& s)
{
    QStringList parts{s.getVorname(), s.getName(), QString::number(s.getGeschlecht()), s.getKopfnotenString()};
    for (int i = 0; i < s.rowCount(); ++i)
        parts << QString::number(s.row(i).rating, 'g', 17);
    return parts.join(QStringLiteral("\", \""));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    auto first = freshRecord();
    const QString untouched = describe(*first);
    const PupilDocument::ReadResult read = PupilDocument::read(bytes, *first);
    if (!read.accepted()) {
        fuzz::expectEqual("a refused document changes nothing", describe(*first), untouched);
        fuzz::expect("a refusal says why", !read.errorText.isEmpty());
        return 0;
    }
    // The class is read but never written (the document has no place for it): it is left out here.
    const QByteArray written = PupilDocument::toXml(*first);
    auto second = freshRecord();
    const PupilDocument::ReadResult again = PupilDocument::read(written, *second);
    fuzz::expect("our own document is read", again.accepted());
    fuzz::expectEqual("read -> write -> read", describe(*second), describe(*first));
    return 0;
}

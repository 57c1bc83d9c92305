#pragma once
// What the save-kill child writes and what the test accepts afterwards: two versions of every
// file, A and B, which the child writes in turn.
#include "PreferencesClass.h"
#include "Schueler.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace savekill {

inline QString databaseName()
{
    return QStringLiteral("Formulierungshilfen.vqd");
}
inline QString pupilFileName()
{
    return QStringLiteral("Müller, Anna.kvk");
}

// The edited block: Arbeitsverhalten / Mitarbeit / Beteiligung, level 1, class 3.
inline QString superCategory()
{
    return QStringLiteral("Arbeitsverhalten");
}
inline QString category()
{
    return QStringLiteral("Mitarbeit");
}
inline QString subCategory()
{
    return QStringLiteral("Beteiligung");
}
inline QString level()
{
    return QStringLiteral("1");
}
constexpr int kClass = 3;

// Long enough to span several database pages, so a kill can land in the middle of a write.
inline QString blockText(bool b)
{
    QStringList variants;
    for (int i = 1; i <= 12; ++i)
        variants << QStringLiteral("%1: _ beteiligt sich %2 am Unterricht. ")
                        .arg(i)
                        .arg(b ? u"stets" : u"selten")
                        .repeated(40);
    return variants.join(QLatin1Char('\n'));
}

// The settings as a save from the settings window leaves them: version A or B in full.
inline PreferencesClass settings(bool b)
{
    PreferencesClass p;
    p.SetConnectionType(b ? QStringLiteral("ConectCustom") : QStringLiteral("ConnectGeneric"));
    p.SetLastClass(kClass);
    p.SetTargetProcessname(b ? QStringLiteral("abiword") : QStringLiteral("soffice.bin"));
    p.SetTargetProcessCreator(b ? QStringLiteral("AbiWord") : QStringLiteral("libreoffice-writer"));
    p.SetLinkLocked(true);
    p.SetListFontName(b ? QStringLiteral("DejaVu Serif") : QStringLiteral("DejaVu Sans"));
    p.SetListFontSize(b ? 14 : 10);
    p.SetSentencesDBName(databaseName());
    p.SetUseDu(b);
    return p;
}

// The first of the two writes of a settings save that changes the Du form: every new setting but
// the Du form, which the second write adds.
inline PreferencesClass firstWriteToward(bool b)
{
    PreferencesClass p = settings(b);
    p.SetUseDu(!b);
    return p;
}

// The pupil as the rating window saves her: names, sex and one rating per criterion.
inline std::unique_ptr<Schueler> pupil(bool b)
{
    auto s = std::make_unique<Schueler>();
    int id = 0;
    const auto row = [&](const char* main, const char* sub, const char* sgn) {
        s->AddKNTableRow(++id, QString::fromUtf8(main), QString::fromUtf8(sub), QString::fromUtf8(sgn),
                         QStringLiteral("Kriterium %1").arg(id), 1.0, 0, true);
    };
    row("Arbeitsverhalten", "", "");
    row("Arbeitsverhalten", "Sorgfalt", "");
    for (int sgn = 1; sgn <= 20; ++sgn)
        row("Arbeitsverhalten", "Sorgfalt", QByteArray::number(sgn).constData());
    s->setVorname(QStringLiteral("Anna"));
    s->setName(b ? QStringLiteral("Müller-Lüdenscheidt") : QStringLiteral("Müller"));
    s->setGeschlecht(1);
    for (int sgn = 1; sgn <= 20; ++sgn)
        s->setRating(QStringLiteral("Arbeitsverhalten"), QStringLiteral("Sorgfalt"), QString::number(sgn),
                     b ? 1 + sgn % 5 : 5 - sgn % 5);
    return s;
}

} // namespace savekill

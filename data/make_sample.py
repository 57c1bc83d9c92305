#!/usr/bin/env python3
"""Writes the three sample import files (tab-separated, Mac Roman, CR line ends).

Run from anywhere: python3 data/make_sample.py. The build turns the files into the sample
sentence database; commit the files this script writes.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

SCALES = {
    "sicher": ["sehr sicher", "sicher", "überwiegend sicher", "noch unsicher", "nur mit viel Unterstützung"],
    "häufig": ["stets", "meist", "häufig", "nur manchmal", "selten"],
}
ASSESSMENT = ["sehr erfreulich", "erfreulich", "zufriedenstellend", "noch nicht ganz zufriedenstellend",
              "noch deutlich ausbaufähig"]

# Possessives and pronouns: (male/female template form, Du form)
MARKS = {
    "{seine}": ("#seine/ihre#", "deine"),
    "{seinen}": ("#seinen/ihren#", "deinen"),
    "{seinem}": ("#seinem/ihrem#", "deinem"),
    "{seiner}": ("#seiner/ihrer#", "deiner"),
    "{sich}": ("sich", "dich"),
}


def fill(rest, q, du):
    text = rest.replace("{q}", q)
    for mark, (er, dich) in MARKS.items():
        text = text.replace(mark, dich if du else er)
    return text


# super category, category, sub-category, verb (er/sie), verb (du), rest, scale
CRITERIA = [
    ("Arbeits- und Sozialverhalten", "Lern- und Leistungsbereitschaft", "Mitarbeit", "beteiligt", "beteiligst",
     "{sich} {q} aktiv am Unterricht", "häufig"),
    ("Arbeits- und Sozialverhalten", "Lern- und Leistungsbereitschaft", "Ausdauer", "arbeitet", "arbeitest",
     "{q} ausdauernd und konzentriert", "häufig"),
    ("Arbeits- und Sozialverhalten", "Sorgfalt", "Heftführung", "führt", "führst",
     "{seine} Hefte {q} ordentlich und übersichtlich", "häufig"),
    ("Arbeits- und Sozialverhalten", "Sorgfalt", "Hausaufgaben", "erledigt", "erledigst",
     "{seine} Hausaufgaben {q} vollständig und sorgfältig", "häufig"),
    ("Arbeits- und Sozialverhalten", "Selbstständigkeit", "Arbeitsorganisation", "organisiert", "organisierst",
     "{seinen} Arbeitsplatz {q} selbstständig", "häufig"),
    ("Arbeits- und Sozialverhalten", "Selbstständigkeit", "Arbeitstempo", "bewältigt", "bewältigst",
     "Aufgaben {q} in angemessener Zeit", "häufig"),
    ("Arbeits- und Sozialverhalten", "Zusammenarbeit", "Gruppenarbeit", "bringt", "bringst",
     "{sich} {q} gewinnbringend in die Gruppenarbeit ein", "häufig"),
    ("Arbeits- und Sozialverhalten", "Zusammenarbeit", "Hilfsbereitschaft", "hilft", "hilfst",
     "{seinen} Mitschülerinnen und Mitschülern {q} bereitwillig", "häufig"),
    ("Arbeits- und Sozialverhalten", "Regeln", "Klassenregeln", "hält", "hältst",
     "die vereinbarten Klassenregeln {q} ein", "häufig"),
    ("Arbeits- und Sozialverhalten", "Regeln", "Konfliktverhalten", "löst", "löst",
     "Konflikte {q} fair und mit Worten", "häufig"),
    ("Deutsch", "Lesen", "Lesefluss", "liest", "liest", "bekannte Texte {q} und betont vor", "sicher"),
    ("Deutsch", "Lesen", "Textverständnis", "entnimmt", "entnimmst", "Texten {q} wichtige Informationen", "sicher"),
    ("Deutsch", "Lesen", "Lesefreude", "zeigt", "zeigst", "{q} Freude am Lesen", "häufig"),
    ("Deutsch", "Schreiben", "Rechtschreibung", "schreibt", "schreibst", "geübte Wörter {q} richtig", "sicher"),
    ("Deutsch", "Schreiben", "Texte verfassen", "verfasst", "verfasst", "eigene Texte {q}", "sicher"),
    ("Deutsch", "Schreiben", "Schrift", "schreibt", "schreibst", "{q} in einer gut lesbaren Schrift", "häufig"),
    ("Deutsch", "Sprechen und Zuhören", "Erzählen", "erzählt", "erzählst", "{q} zusammenhängend und anschaulich",
     "häufig"),
    ("Deutsch", "Sprechen und Zuhören", "Zuhören", "hört", "hörst", "anderen {q} aufmerksam zu", "häufig"),
    ("Deutsch", "Sprache untersuchen", "Wortarten", "bestimmt", "bestimmst", "Wortarten {q}", "sicher"),
    ("Deutsch", "Sprache untersuchen", "Satzglieder", "erkennt", "erkennst", "Satzglieder {q}", "sicher"),
    ("Mathematik", "Zahlen und Operationen", "Zahlvorstellung", "orientiert", "orientierst",
     "{sich} {q} im Zahlenraum", "sicher"),
    ("Mathematik", "Zahlen und Operationen", "Kopfrechnen", "löst", "löst", "Kopfrechenaufgaben {q}", "sicher"),
    ("Mathematik", "Zahlen und Operationen", "Schriftliche Rechenverfahren", "wendet", "wendest",
     "die schriftlichen Rechenverfahren {q} an", "sicher"),
    ("Mathematik", "Raum und Form", "Geometrische Figuren", "benennt", "benennst", "geometrische Figuren {q}",
     "sicher"),
    ("Mathematik", "Raum und Form", "Zeichnen", "zeichnet", "zeichnest", "mit Lineal und Geodreieck {q}", "sicher"),
    ("Mathematik", "Größen und Messen", "Umgang mit Größen", "rechnet", "rechnest",
     "mit Größen wie Geld, Länge und Zeit {q}", "sicher"),
    ("Mathematik", "Sachrechnen", "Sachaufgaben", "löst", "löst", "Sachaufgaben {q}", "sicher"),
    ("Mathematik", "Daten und Zufall", "Diagramme", "liest", "liest",
     "Informationen aus Tabellen und Diagrammen {q} ab", "sicher"),
    ("Sachunterricht", "Natur", "Beobachten und Beschreiben", "beschreibt", "beschreibst",
     "Naturvorgänge {q} mit eigenen Worten", "sicher"),
    ("Sachunterricht", "Natur", "Versuche", "führt", "führst", "einfache Versuche {q} durch", "sicher"),
    ("Sachunterricht", "Gesellschaft", "Zusammenleben", "äußert", "äußerst",
     "{sich} {q} zu Fragen des Zusammenlebens", "sicher"),
    ("Sachunterricht", "Technik", "Werkzeuge", "geht", "gehst", "{q} sachgerecht mit Werkzeugen um", "häufig"),
]

# first class, last class, opening of the third variant, variants used, criteria left out
RANGES = [
    (1, 2, "Im Anfangsunterricht", "ABC", {"Satzglieder", "Wortarten", "Schriftliche Rechenverfahren", "Diagramme"}),
    (3, 4, "Im Verlauf des Schuljahres", "ACD", set()),
    (5, 10, "Insgesamt", "ABCD", {c[2] for c in CRITERIA if c[0] == "Sachunterricht"}),
]

# Blocks without a Du form: the technical criteria of classes 3 and 4.
NO_DU = {(3, "Werkzeuge"), (3, "Versuche")}


def variants(crit, level, intro, kinds):
    sup, cat, sub, verb, verb_du, rest, scale = crit
    q = SCALES[scale][level - 1]
    r, rd = fill(rest, q, False), fill(rest, q, True)
    out = []
    for kind in kinds:
        if kind == "A":
            out.append((f"_ {verb} {r}.", f"Du {verb_du} {rd}."))
        elif kind == "B":
            out.append((f"Im Bereich „{sub}“ {verb} #er/sie# {r}.", f"Im Bereich „{sub}“ {verb_du} du {rd}."))
        elif kind == "C":
            out.append((f"{intro} {verb} _ {r}.", f"{intro} {verb_du} du {rd}."))
        elif kind == "D":
            out.append((f"_s Entwicklung im Bereich „{sub}“ ist {ASSESSMENT[level - 1]}.",
                        f"Deine Entwicklung im Bereich „{sub}“ ist {ASSESSMENT[level - 1]}."))
    return out


def sentence_blocks():
    lines = []
    nr = 0
    for start, end, intro, kinds, left_out in RANGES:
        for index, crit in enumerate(CRITERIA):
            if crit[2] in left_out:
                continue
            # Most criteria have five levels, some four or three.
            top = 3 if index % 7 == 6 else 4 if index % 3 == 2 else 5
            for level in range(1, top + 1):
                nr += 1
                without_du = (start, crit[2]) in NO_DU
                for variant, du in variants(crit, level, intro, kinds):
                    fields = [crit[0], str(level), str(nr), str(len(lines) + 1), crit[1], crit[2], variant,
                              "" if without_du else du, str(start), str(end)]
                    lines.append(fields)
    return lines


# Main sentences carry no closing full stop: the window adds "." or ", " and an appendix,
# and an appendix is the clause that completes the sentence.
STANDARD = [
    ("Versetzung", [
        ("_ wird in die nächste Klasse versetzt",
         ["da #er/sie# das Ziel der Klasse sicher erreicht hat.", "und wir wünschen #ihm/ihr# weiterhin viel Erfolg."]),
        ("_ wird nicht versetzt",
         ["doch die Wiederholung der Klasse gibt #ihm/ihr# die Möglichkeit, Lücken in Ruhe zu schließen."]),
        ("_ wird auf Probe versetzt", ["wobei die Probezeit mit den Herbstferien endet."]),
    ]),
    ("Fehlzeiten", [
        ("_ hat im Berichtszeitraum an keinem Tag gefehlt",
         ["wofür #ihm/ihr# Anerkennung gebührt."]),
        ("_ hat im Berichtszeitraum entschuldigt gefehlt",
         ["die versäumten Inhalte hat #er/sie# aber selbstständig nachgearbeitet.",
          "wobei einige Inhalte noch nachgearbeitet werden müssen."]),
        ("_ hat im Berichtszeitraum unentschuldigt gefehlt", []),
    ]),
    ("Arbeitsgemeinschaften", [
        ("_ hat mit großem Engagement an der Arbeitsgemeinschaft „Schulgarten“ teilgenommen",
         ["wo #er/sie# gern Verantwortung für die Beete übernahm."]),
        ("_ hat regelmäßig an der Arbeitsgemeinschaft „Theater“ teilgenommen",
         ["und bei der Aufführung zum Schulfest in einer Hauptrolle überzeugt."]),
        ("_ hat als #Klassensprecher/Klassensprecherin# die Interessen der Klasse zuverlässig vertreten", []),
    ]),
    ("Empfehlung", [
        ("Für _ wird der Besuch des Gymnasiums empfohlen",
         ["da #seine/ihre# Leistungen durchgängig sehr gut sind."]),
        ("Für _ wird der Besuch der Realschule empfohlen", []),
        ("Für _ wird der Besuch der Gesamtschule empfohlen", ["nachdem eine Beratung der Eltern stattgefunden hat."]),
    ]),
    ("Bemerkungen", [
        ("_ hat erfolgreich am Wettbewerb „Känguru der Mathematik“ teilgenommen", []),
        ("_s Einsatz beim Sponsorenlauf verdient besondere Anerkennung",
         ["denn #er/sie# lief 25 Runden für den guten Zweck."]),
    ]),
]


def standard_sentences():
    lines = []
    for katnr, (category, mains) in enumerate(STANDARD, start=1):
        for satznr, (main, appendices) in enumerate(mains, start=1):
            lines.append([category, str(katnr), str(satznr), "0", main])
            for appendixnr, appendix in enumerate(appendices, start=1):
                lines.append([category, str(katnr), str(satznr), str(appendixnr), appendix])
    return lines


# main category, sub-category, criterion text, verb, verb (du), rest, changeable
GRADES = [
    ("Arbeitsverhalten", "Leistungsbereitschaft", "Beteiligung am Unterricht", "beteiligt", "beteiligst",
     "{sich} {q} aktiv am Unterricht", "0"),
    ("Arbeitsverhalten", "Leistungsbereitschaft", "Anstrengungsbereitschaft", "strengt", "strengst",
     "{sich} {q} auch bei schwierigen Aufgaben an", "1"),
    ("Arbeitsverhalten", "Sorgfalt", "Vollständigkeit der Arbeitsmaterialien", "hat", "hast",
     "{seine} Arbeitsmaterialien {q} vollständig dabei", "0"),
    ("Arbeitsverhalten", "Sorgfalt", "Hausaufgaben", "erledigt", "erledigst", "{seine} Hausaufgaben {q} sorgfältig",
     "0"),
    ("Arbeitsverhalten", "Selbstständigkeit", "Selbstständiges Arbeiten", "arbeitet", "arbeitest",
     "{q} selbstständig und zielstrebig", "0"),
    ("Arbeitsverhalten", "Selbstständigkeit", "Arbeitsplanung", "plant", "planst", "{seine} Arbeitsschritte {q} sinnvoll",
     "1"),
    ("Sozialverhalten", "Zusammenarbeit", "Teamfähigkeit", "arbeitet", "arbeitest",
     "{q} verlässlich mit anderen zusammen", "0"),
    ("Sozialverhalten", "Zusammenarbeit", "Hilfsbereitschaft", "hilft", "hilfst", "anderen {q} bereitwillig", "0"),
    ("Sozialverhalten", "Verantwortung", "Übernahme von Aufgaben", "übernimmt", "übernimmst",
     "{q} Aufgaben für die Klassengemeinschaft", "0"),
    ("Sozialverhalten", "Verantwortung", "Umgang mit Eigentum", "geht", "gehst",
     "{q} sorgsam mit eigenem und fremdem Eigentum um", "0"),
    ("Sozialverhalten", "Umgang mit Regeln", "Einhalten von Regeln", "hält", "hältst",
     "die vereinbarten Regeln {q} ein", "0"),
    ("Sozialverhalten", "Umgang mit Regeln", "Konfliktlösung", "löst", "löst", "Konflikte {q} friedlich", "0"),
    ("Sozialverhalten", "Umgang mit Regeln", "Höflichkeit", "begegnet", "begegnest",
     "Mitschülern und Erwachsenen {q} höflich und respektvoll", "1"),
]


def conduct_grades():
    lines = []
    for group, (cat, sub, criterion, verb, verb_du, rest, changeable) in enumerate(GRADES, start=1):
        lines.append([cat, sub, str(group), "0", criterion, "", changeable])
        # Satznr 1 holds the sentence for the best rating, 5 the one for the weakest.
        for satznr, q in enumerate(SCALES["häufig"], start=1):
            lines.append([cat, sub, str(group), str(satznr), f"_ {verb} {fill(rest, q, False)}.",
                          f"Du {verb_du} {fill(rest, q, True)}.", changeable])
    return lines


def write(name, rows):
    text = "\r".join("\t".join(fields) for fields in rows) + "\r"
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(text.encode("mac_roman"))


if __name__ == "__main__":
    write("Formulierungshilfen.txt", sentence_blocks())
    write("Standardformulierungen.txt", standard_sentences())
    write("Kopfnotenformulierungen.txt", conduct_grades())

#!/usr/bin/env bash
# Makes pupil documents (".kvk") open in KV Satzpult from the file manager, for the current user:
# a desktop entry for the built program and a file type for ".kvk" files (XML whose root element is
# "KorvenalKopfnoten"), both under ~/.local/share (or $XDG_DATA_HOME). A document opened while the
# program runs goes to the running program.
#   scripts/install-desktop-entry.sh [path of the program, default build/kvsatzpult]
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
program="${1:-$here/build/kvsatzpult}"
if [[ ! -x "$program" ]]; then
    echo "Programm nicht gefunden: $program (zuerst scripts/build.sh ausführen)" >&2
    exit 1
fi
program="$(cd "$(dirname "$program")" && pwd)/$(basename "$program")"

# A desktop entry value: backslashes doubled, line breaks and tabs written as escapes.
entry_string() {
    local s="${1//\\/\\\\}"
    s="${s//$'\n'/\\n}"
    s="${s//$'\t'/\\t}"
    s="${s//$'\r'/\\r}"
    printf '%s' "$s"
}
# The program as one word of Exec: quoted, with ", `, $ and \ escaped inside the quotes, then as
# a value, and "%" doubled so it is no field code.
exec_word() {
    local s="${1//\\/\\\\}"
    s="${s//\"/\\\"}"
    s="${s//\`/\\\`}"
    s="${s//\$/\\\$}"
    s="$(entry_string "$s")"
    printf '"%s"' "${s//%/%%}"
}

data="${XDG_DATA_HOME:-$HOME/.local/share}"
mime_type="application/x-kvsatzpult-schueler"
mkdir -p "$data/applications" "$data/mime/packages"

cat > "$data/mime/packages/kvsatzpult-schueler.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">
  <mime-type type="$mime_type">
    <comment>KV Satzpult pupil document</comment>
    <comment xml:lang="de">KV Satzpult Schülerdokument</comment>
    <sub-class-of type="application/xml"/>
    <glob pattern="*.kvk"/>
    <root-XML namespaceURI="" localName="KorvenalKopfnoten"/>
  </mime-type>
</mime-info>
XML

# GLib and KDE look for the first word of Exec before they turn "%%" into "%": a program whose
# path holds a "%" is started through env, which they find.
launcher=""
if [[ "$program" == *%* ]]; then
    launcher="env "
fi
icon="$(entry_string "$here/resources/pictures/kvicon.png")"
cat > "$data/applications/kvsatzpult.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=KV Satzpult
Comment=Zeugnissätze und Kopfnoten
Exec=$launcher$(exec_word "$program") %F
Icon=$icon
Terminal=false
Categories=Office;Education;
MimeType=$mime_type;
DESKTOP

update-mime-database "$data/mime"
if command -v update-desktop-database >/dev/null; then
    update-desktop-database "$data/applications" || true
fi
if command -v xdg-mime >/dev/null; then
    xdg-mime default kvsatzpult.desktop "$mime_type" || true
fi
echo "Schülerdokumente (.kvk) öffnen jetzt mit $program"

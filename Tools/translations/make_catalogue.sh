#!/usr/bin/env bash
# Makes Resources/translations/Tonvia_de.ts anew: lupdate collects the
# program's translatable texts, then the project's German texts of de.tsv
# are written in. Run from anywhere; needs qt6-l10n-tools.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
ts="$root/Resources/translations/Tonvia_de.ts"
mkdir -p "$(dirname "$ts")"
rm -f "$ts"
/usr/lib/qt6/bin/lupdate -silent -no-obsolete -locations none -target-language de_DE \
  "$root/Source" -ts "$ts"
python3 "$here/apply_glossary.py" "$ts" "$here/de.tsv"
/usr/lib/qt6/bin/lrelease "$ts" -qm /tmp/Tonvia_de_count.qm | grep -i "translation"
rm -f /tmp/Tonvia_de_count.qm

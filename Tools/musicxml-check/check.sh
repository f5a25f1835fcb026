#!/bin/sh
# Checks that real MusicXML readers take the files the program exports.
#
# The export tests of test_score write the golden scores and every part of
# the ZUZ fixtures in Tests/data/zuz/ into a folder (TV_MUSICXML_KEEP); each
# file is then
#   - checked for well-formedness with xmllint --noout,
#   - converted to PDF with MuseScore 3 under Xvfb (exit 0, a PDF made, no
#     "not a valid MusicXML" message), and written back as MusicXML keeping
#     the counts of slurs, tuplets, wedges, dynamics, repeats, endings and
#     harmonies (counted with xmllint --xpath),
#   - loaded with Verovio under node (loads, renders a page, as many notes
#     and rests in its MEI as in the file, and as many ties, slurs, tuplets,
#     hairpins, dynamics, octave shifts, pedals and harmonies).
# A reader that is not installed is skipped with a note; the script fails
# when any check of an installed reader fails.
#
# Needs: a build (cmake --build build --target test_score), and
#   apt-get install libxml2-utils xvfb musescore3 nodejs npm
#   (cd Tools/musicxml-check && npm install)     # Verovio, pinned in package.json
#
# Usage: Tools/musicxml-check/check.sh [BUILD_DIR]   (default: build)
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
out=$(mktemp -d /tmp/musicxml-check.XXXXXX)
trap 'rm -rf "$out"' EXIT

TV_MUSICXML_KEEP="$out" QT_QPA_PLATFORM=offscreen \
    "$build/Tests/test_score" --gtest_filter='MusicXml*' >"$out/tests.log" 2>&1 \
    || { echo "FAIL: the export tests failed (see below)"; tail -40 "$out/tests.log"; exit 1; }

# The number of elements of the XPath step in the file.
count() {
    xmllint --xpath "count(//$1)" "$2" 2>/dev/null || echo 0
}

files=$(ls "$out"/*.xml 2>/dev/null)
[ -n "$files" ] || { echo "FAIL: the tests wrote no files"; exit 1; }
echo "$(echo "$files" | wc -l) exported files"
failures=0

if command -v xmllint >/dev/null; then
    for f in $files; do
        xmllint --noout "$f" || { echo "FAIL xmllint $f"; failures=$((failures + 1)); }
    done
    echo "xmllint: done"
else
    echo "skipped: xmllint (apt-get install libxml2-utils)"
fi

if command -v mscore3 >/dev/null && command -v xvfb-run >/dev/null; then
    for f in $files; do
        log=$(xvfb-run -a mscore3 -o "$f.pdf" "$f" 2>&1)
        status=$?
        if [ $status -ne 0 ] || [ ! -s "$f.pdf" ] || echo "$log" | grep -qi "not a valid MusicXML"; then
            echo "FAIL mscore3 $f (exit $status)"; echo "$log" | tail -5
            failures=$((failures + 1))
        elif ! xvfb-run -a mscore3 -o "$f.back.musicxml" "$f" >/dev/null 2>&1; then
            echo "FAIL mscore3 $f: no MusicXML written back"
            failures=$((failures + 1))
        else
            lost=""
            for what in 'slur[@type="start"]' 'tuplet[@type="start"]' 'wedge[@type!="stop"]' 'dynamics' \
                        'repeat' 'ending[@type="start"]' 'harmony'; do
                a=$(count "$what" "$f")
                b=$(count "$what" "$f.back.musicxml")
                [ "$a" = "$b" ] || lost="$lost $what: $a to $b;"
            done
            if [ -n "$lost" ]; then
                echo "FAIL mscore3 $f written back:$lost"
                failures=$((failures + 1))
            else
                echo "ok   mscore3 $(basename "$f")"
            fi
        fi
    done
else
    echo "skipped: MuseScore 3 (apt-get install musescore3 xvfb)"
fi

if command -v node >/dev/null && [ -d "$here/node_modules/verovio" ]; then
    for f in $files; do
        node "$here/verovio-check.js" "$f" || failures=$((failures + 1))
    done
else
    echo "skipped: Verovio (cd Tools/musicxml-check && npm install)"
fi

echo "$failures failure(s)"
[ $failures -eq 0 ]

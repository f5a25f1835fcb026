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
#     harmonies (counted with xmllint --xpath); the program then imports
#     each written-back copy beside the file it was made of and must find
#     the same staves, measures, keys, meters, clefs, barlines, notes and
#     rests (test_score's MusicXmlOutsideFiles, TV_MUSICXML_BACK_DIR),
#   - loaded with Verovio under node (loads, renders a page, as many notes
#     and rests in its MEI as in the file, and as many ties, slurs, tuplets,
#     hairpins, dynamics, octave shifts, pedals and harmonies, leaving out
#     the measures a multi-measure rest or a measure repeat shows as one).
# Then MuseScore 3 reads MIDI files into MusicXML: those make-midi.py writes
# and two fixtures of Tests/data/midi/, every note on a sixteenth; the
# program imports each and must find every note of the file's listing by
# Tools/smfcheck/smfcheck.py at its time, key and length
# (TV_MUSICXML_MIDI_DIR).
# A reader that is not installed is skipped with a note; the script fails
# when any check of an installed reader fails.
#
# Needs: a build (cmake --build build --target test_score), and
#   apt-get install libxml2-utils xvfb musescore3 python3-mido nodejs npm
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

# Runs test_score's outside-file test $2 with the variable $1 naming the
# folder $3; prints its line per file and adds its failures (one when it
# fails without naming a file).
outside() {
    env "$1=$3" QT_QPA_PLATFORM=offscreen "$build/Tests/test_score" \
        --gtest_filter="MusicXmlOutsideFiles.$2" >"$3/outside.log" 2>&1
    status=$?
    grep -E '^(ok|FAIL|skip) ' "$3/outside.log"
    failed=$(grep -c '^FAIL ' "$3/outside.log")
    if [ $status -ne 0 ] && [ "$failed" -eq 0 ]; then
        echo "FAIL $2 (exit $status)"; tail -20 "$3/outside.log"
        failed=1
    fi
    failures=$((failures + failed))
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
    echo "import of MuseScore's copies:"
    outside TV_MUSICXML_BACK_DIR CopiesOfExportedFilesHoldTheirMusic "$out"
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

# MuseScore 3 reads the files make-midi.py writes and two MIDI fixtures into
# MusicXML, and the import must find the notes of each file's listing. The
# other fixtures are no such files: format0.mid overlaps two notes of one
# key, which notation cannot keep, and MuseScore reads no format 2.
if command -v mscore3 >/dev/null && command -v xvfb-run >/dev/null && /usr/bin/python3 -c 'import mido' 2>/dev/null; then
    midi="$out/midi"
    mkdir -p "$midi"
    /usr/bin/python3 "$here/make-midi.py" "$midi"
    for fixture in two_staves drums; do
        cp "$root/Tests/data/midi/$fixture.midi" "$midi/$fixture.mid"
    done
    for m in "$midi"/*.mid; do
        /usr/bin/python3 "$root/Tools/smfcheck/smfcheck.py" "$m" >"$m.txt" \
            || { echo "FAIL smfcheck $(basename "$m")"; failures=$((failures + 1)); continue; }
        if ! xvfb-run -a mscore3 -o "$m.musicxml" "$m" >/dev/null 2>&1 || [ ! -s "$m.musicxml" ]; then
            echo "FAIL mscore3 $(basename "$m"): no MusicXML made"
            rm -f "$m.musicxml"
            failures=$((failures + 1))
        fi
    done
    echo "import of MuseScore's readings of MIDI files:"
    outside TV_MUSICXML_MIDI_DIR ReadingsOfMidiFilesHoldTheirNotes "$midi"
else
    echo "skipped: MuseScore 3 reading MIDI files (apt-get install musescore3 xvfb python3-mido)"
fi

echo "$failures failure(s)"
[ $failures -eq 0 ]

#!/bin/sh
# Rebuilds the text classifiers' tables from nothing: packages, pages,
# features, training, export, manifest and fixtures. Run as root from
# anywhere on Debian 12.
set -e
top=$(cd "$(dirname "$0")/../.." && pwd)
work=${OCRTRAIN_WORK:-$top/build/ocrtrain}
"$top/Tools/install-deps.sh"
"$top/Tools/ocrtrain/install.sh"
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$top/build" -j2 --target make_ocr_features
rm -rf "$work/pages-train" "$work/pages-heldout"
for set in train heldout; do
    /usr/bin/python3 "$top/Tools/ocrtrain/render_text.py" $set "$work/pages-$set"
done
"$top/build/Tools/ocrtrain/make_ocr_features" "$work/pages-train" "$work/train.features"
mkdir -p "$top/Tests/data/ocr"
"$top/build/Tools/ocrtrain/make_ocr_features" "$work/pages-heldout" "$work/heldout.features" \
    "$top/Tests/data/ocr/glyphs.txt" 20
/usr/bin/python3 "$top/Tools/ocrtrain/train_ocr.py" "$work"

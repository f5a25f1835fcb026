#!/bin/sh
# Rebuilds the nets from nothing: packages, text and music pages, crops,
# training, export, manifest and golden fixtures. Run as root from anywhere
# on Debian 12.
set -e
top=$(cd "$(dirname "$0")/../.." && pwd)
work=${NETTRAIN_WORK:-$top/build/nettrain}
"$top/Tools/install-deps.sh"
"$top/Tools/nettrain/install.sh"
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$top/build" -j2 --target make_crops
for set in train heldout; do
    /usr/bin/python3 "$top/Tools/nettrain/render_pages.py" $set "$work/pages-$set"
    "$top/build/Tools/nettrain/make_crops" "$work/pages-$set" "$work/$set.crops"
done
/usr/bin/python3 "$top/Tools/nettrain/train_nets.py" "$work" characters
for set in train heldout; do
    /usr/bin/python3 "$top/Tools/nettrain/render_music.py" $set "$work/music-$set"
    once=; [ $set = heldout ] && once=--once
    /usr/bin/python3 "$top/Tools/nettrain/music_boxes.py" $once "$work/music-$set" "$work/music-$set.boxes"
    "$top/build/Tools/nettrain/make_crops" --boxes "$work/music-$set.boxes" "$work/music-$set.crops"
done
/usr/bin/python3 "$top/Tools/nettrain/train_nets.py" "$work" music

#!/bin/sh
# Rebuilds the nets from nothing: packages, text and music pages, crops,
# training, export, manifest and golden fixtures. Run as root from anywhere
# on Debian 12.
set -e
top=$(cd "$(dirname "$0")/../.." && pwd)
work=${NETTRAIN_WORK:-$top/build/nettrain}
export VEROVIO_HOME=${VEROVIO_HOME:-/opt/tonvia64-nettrain/verovio}
"$top/Tools/install-deps.sh"
"$top/Tools/nettrain/install.sh"
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$top/build" -j2 --target make_crops draw_own_pages picture_features record_questions
# Text pages, and lines of dynamics marks in LilyPond's music font, whose
# letters AllNet learns to reject.
for set in train heldout dynamics-train dynamics-heldout; do
    /usr/bin/python3 "$top/Tools/nettrain/render_pages.py" $set "$work/pages-$set"
    "$top/build/Tools/nettrain/make_crops" "$work/pages-$set" "$work/$set.crops"
done
/usr/bin/python3 "$top/Tools/nettrain/train_nets.py" "$work" characters
# Music pages per engraver: LilyPond (music-*), Verovio in four fonts
# (verovio-*), the program's own drawing in Corvina12 (own-*) and, never
# trained, Verovio in Bravura (music-unseen).
for set in train heldout unseen; do
    once=; [ $set = train ] || once=--once
    engravers="music verovio own"; [ $set = unseen ] && engravers=music
    for engraver in $engravers; do
        if [ $engraver = verovio ] || [ $set = unseen ]; then
            /usr/bin/python3 "$top/Tools/nettrain/render_verovio.py" $set "$work/$engraver-$set"
        elif [ $engraver = own ]; then
            /usr/bin/python3 "$top/Tools/nettrain/render_own.py" $set "$work/$engraver-$set"
        else
            /usr/bin/python3 "$top/Tools/nettrain/render_music.py" $set "$work/$engraver-$set"
        fi
        /usr/bin/python3 "$top/Tools/nettrain/music_boxes.py" $once "$work/$engraver-$set" "$work/$engraver-$set.boxes"
        "$top/build/Tools/nettrain/make_crops" --boxes "$work/$engraver-$set.boxes" "$work/$engraver-$set.crops"
    done
done
/usr/bin/python3 "$top/Tools/nettrain/train_nets.py" "$work" music
# The music nets on the questions the recogniser asks on the held-out pages.
/usr/bin/python3 "$top/Tools/nettrain/real_questions.py" "$work" --manifest
# The picture classifiers: pictures, features, weights.
for set in train heldout; do
    /usr/bin/python3 "$top/Tools/nettrain/render_pictures.py" $set "$work/pictures-$set"
    "$top/build/Tools/nettrain/picture_features" "$work/pictures-$set" "$work/pictures-$set.features"
done
/usr/bin/python3 "$top/Tools/nettrain/train_pictures.py" "$work" "$top/Resources/classifiers/PictureClassifierSets.inc"

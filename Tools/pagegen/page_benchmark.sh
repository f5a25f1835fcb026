#!/bin/sh
# Generates the benchmark pieces and recognises them: a Release build of its
# own in build-release, Verovio (npm ci of Tools/pagegen/verovio) in
# build-release/verovio, the pages in build-release/pieces-seedS-countN (made
# once per seed and count), each recognised score in
# build-release/recognised/ and the table in
# build-release/page_recognition.json.
#
#   Tools/pagegen/page_benchmark.sh [--seed S] [--count N] [--workers W] [--jobs J]
#
# --count: pieces of each kind (3); --workers: the cores of the second run
# (all without it); --jobs: build parallelism (the number of cores).
set -eu
cd "$(dirname "$0")/../.."

seed=1
count=3
workers=
jobs=$(nproc)
while [ $# -gt 0 ]; do
  case "$1" in
    --seed) seed=$2; shift 2 ;;
    --count) count=$2; shift 2 ;;
    --workers) workers=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    *) echo "usage: $0 [--seed S] [--count N] [--workers W] [--jobs J]" >&2; exit 2 ;;
  esac
done

Tools/install-deps.sh
# The engravers and the rasteriser only the pages need.
if ! command -v lilypond >/dev/null || ! command -v npm >/dev/null || ! command -v rsvg-convert >/dev/null; then
  sudo=
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get install -y --no-install-recommends lilypond nodejs npm librsvg2-bin
fi
verovio=build-release/verovio
if [ ! -d "$verovio/node_modules/verovio" ]; then
  mkdir -p "$verovio"
  cp Tools/pagegen/verovio/package.json Tools/pagegen/verovio/package-lock.json "$verovio/"
  (cd "$verovio" && npm ci --no-audit --no-fund)
fi
export CCACHE_DIR="${CCACHE_DIR:-/var/cache/tonvia64-ccache}"
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-release -j "$jobs" --target page_recognition

pages="build-release/pieces-seed$seed-count$count"
if [ ! -e "$pages/.complete" ]; then
  rm -rf "$pages"
  /usr/bin/python3 Tools/pagegen/pieces.py --out "$pages" --seed "$seed" --count "$count" --verovio "$verovio"
  touch "$pages/.complete"
fi

build-release/Benchmarks/page_recognition --pages "$pages" --save build-release/recognised \
  --json build-release/page_recognition.json ${workers:+--workers "$workers"}

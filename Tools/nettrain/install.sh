#!/bin/sh
# Installs what the net training scripts need (Debian 12): lilypond engraves
# the music pages, Verovio (from the npm registry, pinned by
# verovio/package-lock.json, run with Debian's Node.js) engraves them in
# other music fonts. VEROVIO_HOME names Verovio's folder. Run as root.
set -e
here=$(cd "$(dirname "$0")" && pwd)
verovio=${VEROVIO_HOME:-/opt/tonvia64-nettrain/verovio}
# Waits for another package run to end rather than failing at once.
apt="apt-get -o DPkg::Lock::Timeout=900"
$apt update
$apt install -y --no-install-recommends \
    python3 python3-numpy python3-pil python3-torch \
    fonts-dejavu-core fonts-liberation2 fonts-urw-base35 fonts-freefont-ttf \
    lilypond nodejs
command -v npm >/dev/null || $apt install -y --no-install-recommends npm
mkdir -p "$verovio"
cp "$here/verovio/package.json" "$here/verovio/package-lock.json" "$verovio/"
(cd "$verovio" && npm ci --no-audit --no-fund)

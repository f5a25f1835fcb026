#!/bin/sh
# Installs what the net training scripts need (Debian 12): lilypond engraves
# the music pages. Run as root.
set -e
apt-get update
apt-get install -y --no-install-recommends \
    python3 python3-numpy python3-pil python3-torch \
    fonts-dejavu-core fonts-liberation2 fonts-urw-base35 fonts-freefont-ttf \
    lilypond

#!/usr/bin/env bash
# Installs every Debian package that building, running and testing need.
# Does nothing when all of them are present.
set -euo pipefail

packages=(
  # toolchain
  g++ make cmake ninja-build pkg-config ccache mold
  # Qt 6, with the image formats of the window icon (TIFF)
  qt6-base-dev qt6-svg-dev qt6-image-formats-plugins
  # fonts that text is measured and drawn with
  fonts-dejavu-core fonts-liberation2
  # system MIDI ports
  librtmidi-dev
  # wave output over ALSA PCM
  libasound2-dev
  # the Caps Lock state under X
  libx11-dev
  # the net recogniser's images
  cimg-dev
  # TIFF page images
  libtiff-dev
  # the Tesseract text engine, its page images and its English and German data
  libtesseract-dev libleptonica-dev tesseract-ocr-eng tesseract-ocr-deu
  # the MusicXML reader's XML parser
  libexpat1-dev
  # the SoundFont synthesizer and its built-in SoundFont; the tests render
  # through a second, small one and measure the sound with sox
  libfluidsynth-dev fluid-soundfont-gm timgm6mb-soundfont sox
  # MP3 export's encoder; the tests decode and probe its files with ffmpeg
  libmp3lame-dev ffmpeg
  # VST 2 instruments that the plug-in host's cross-check loads
  dpf-plugins-vst
  # PDF pages rendered by the converter program
  libpoppler-cpp-dev
  # scanners over SANE; its test and pnm back ends serve the tests
  libsane-dev libsane1
  # tests and benchmarks; a MIDI file reader of its own for the test that
  # reads back the files the program writes
  libgtest-dev libgmock-dev libbenchmark-dev python3-mido
  # the German catalogue: lupdate and lrelease, and Qt's own German texts
  qt6-l10n-tools qt6-translations-l10n
  # running the program without a display, and its screenshot once its
  # window shows
  xvfb imagemagick x11-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"

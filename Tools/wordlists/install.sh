#!/bin/sh
# Installs what the word-list generator needs (Debian 12): the word lists,
# the hyphenation patterns and the library that applies them. The build only
# reads the committed lists. Uses sudo when not run as root.
set -e
sudo=
[ "$(id -u)" -eq 0 ] || sudo=sudo
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends \
    python3 python3-pyphen libhyphen0 wamerican wngerman hyphen-en-us hyphen-de

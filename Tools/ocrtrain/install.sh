#!/bin/sh
# Installs what the text classifiers' training needs (Debian 12): numpy and
# scikit-learn (liblinear) for the training, Pillow for the pages, and the
# fonts drawn. Run as root.
set -e
# Waits for another package run to end rather than failing at once.
apt="apt-get -o DPkg::Lock::Timeout=900"
$apt update
$apt install -y --no-install-recommends \
    python3 python3-numpy python3-pil python3-sklearn \
    fonts-dejavu-core fonts-dejavu-extra fonts-liberation2 fonts-urw-base35 fonts-freefont-ttf

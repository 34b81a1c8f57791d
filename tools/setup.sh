#!/bin/sh
# Installs the Debian packages the engine and its tests need, only those
# that are absent. Runs as root (or through sudo when available).
set -e
PACKAGES="build-essential cmake ninja-build pkg-config ccache
zlib1g-dev libpng-dev libjpeg62-turbo-dev libpcre3-dev libssl-dev
libfreetype-dev libfontconfig-dev fonts-dejavu-core libx11-dev libxext-dev
googletest libgtest-dev tcl python3 time xxd openssl clang libclang-rt-14-dev
socat clang-format qpdf poppler-utils pandoc tzdata
libcairo2-dev xvfb tk
imagemagick netpbm pngcheck python3-pil giflib-tools libjpeg-turbo-progs
libxrender-dev libxinerama-dev xdotool x11-utils x11-apps xclip ghostscript python3-xlib
libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-tools
gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav ffmpeg"
missing=""
for p in $PACKAGES; do
  dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
SUDO=""
[ "$(id -u)" = 0 ] || SUDO="sudo"
echo "setup: installing$missing"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing >/dev/null

#!/bin/sh
# Installs the Debian packages that are absent, of one of two sets:
#   sh tools/setup.sh run    what building and running the engine need
#   sh tools/setup.sh test   those and the tools the tests, the checks and
#                            the benchmarks use (the default)
# Runs as root (or through sudo when available).
set -e
# Building: the compiler and CMake with Ninja (ccache speeds later builds),
# and the headers of the libraries the engine opens when first needed.
# Running: fonts, the time zones, OpenSSL for the ciphers and secure
# sockets, GStreamer's plugins for sound and movies, Ghostscript for EPS.
RUN="build-essential cmake ninja-build pkg-config ccache
zlib1g-dev libpng-dev libjpeg62-turbo-dev libpcre3-dev
libfreetype-dev libfontconfig-dev libx11-dev libxext-dev libxinerama-dev
libgstreamer1.0-dev
fonts-dejavu-core tzdata libssl3 ghostscript
gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav"
# The tests: GoogleTest, clang for the fuzzers, the format check, Xvfb and
# the X tools of the window tests, the programs whose output the tests
# compare with the engine's, and the benchmarks' twins.
TEST="googletest libgtest-dev tcl python3 time xxd openssl libssl-dev clang
libclang-rt-14-dev socat clang-format qpdf poppler-utils pandoc
libcairo2-dev xvfb tk
imagemagick netpbm pngcheck python3-pil giflib-tools libjpeg-turbo-progs
libxrender-dev xdotool x11-utils x11-apps xclip python3-xlib
libgstreamer-plugins-base1.0-dev gstreamer1.0-tools ffmpeg"
case "${1:-test}" in
run) PACKAGES="$RUN" ;;
test) PACKAGES="$RUN $TEST" ;;
*)
  echo "usage: sh tools/setup.sh [run | test]" >&2
  exit 2
  ;;
esac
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

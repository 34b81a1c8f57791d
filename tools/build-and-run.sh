#!/bin/sh
# Builds the optimised engine and runs an example script with it.
# JOBS=n builds with n jobs at once (the default: as many as ninja chooses).
set -e
cd "$(dirname "$0")/.."
sh tools/setup.sh run
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DDZ_BUILD_TESTS=OFF >/dev/null
cmake --build build/release ${JOBS:+-j "$JOBS"}
./build/release/dz examples/hello.dz "$@"

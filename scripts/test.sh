#!/bin/sh
# Builds the suite and runs every test (a throwaway MariaDB server is started
# and stopped by CTest itself).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
sh "$root/scripts/install_packages.sh"
build="$root/build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 300

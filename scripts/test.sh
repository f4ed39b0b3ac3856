#!/bin/sh
# Builds the suite and runs every test (a throwaway MariaDB server is started
# and stopped by CTest itself).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
sh "$root/scripts/install_packages.sh"
build="$root/build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
started=$(date +%s)
cmake --build "$build" --parallel
echo "build took $(( $(date +%s) - started )) s on $(nproc) cores"
cd "$build"
# CTest closes with the time the tests took ("Total Test time").
ctest --output-on-failure --parallel "$(nproc)" --timeout 300

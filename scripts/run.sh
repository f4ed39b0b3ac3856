#!/bin/sh
# Builds the suite, prepares the run directory run/ (settings, a local
# MariaDB data folder with the schema and a first administrator account) and
# starts the program. Safe to run again: what exists is kept.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
sh "$root/scripts/install_packages.sh"
build="$root/build-release"
run="${KASVEL_RUN_DIR:-$root/run}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKASVEL_TESTS=OFF -DKASVEL_BENCH=OFF >/dev/null
cmake --build "$build" --parallel
cmake --install "$build" --prefix "$run" >/dev/null
sh "$root/scripts/prepare_run_dir.sh" "$run" "$build/tools/kasvel-passwd"
if [ -x "$run/kasvel" ]; then
  cd "$run"
  exec ./kasvel
fi
echo "run directory ready in $run (the program is not built yet)"

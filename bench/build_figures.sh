#!/bin/sh
# The build's own figures, so that the change that doubles them is seen: a
# build from nothing of a copy of the tree (as scripts/test.sh builds it),
# then the rebuild after a change to one window file and after a change to a
# header that few files include, each with its wall and CPU time, and the
# size of what the build wrote.
#   bench/build_figures.sh [CORES] [BUILD_TYPE] [CMAKE_OPTION...]
# CORES (default: all) pins the builds to that many cores; BUILD_TYPE
# defaults to Release, as the tests and the release are built; options such
# as -DKASVEL_UNITY_BUILD=OFF are passed to CMake.
set -eu
# A compiler cache would answer from earlier builds: the figures are the
# compiler's own work.
export CCACHE_DISABLE=1
root=$(cd "$(dirname "$0")/.." && pwd)
cores=${1:-$(nproc)}
type=${2:-Release}
shift $(( $# < 2 ? $# : 2 ))
work=$(mktemp -d "${TMPDIR:-/tmp}/kasvel-build-figures.XXXXXX")
trap 'rm -rf "$work"' EXIT
# A copy of the sources as they stand (tracked files and new ones git does
# not ignore): the changes below touch the copy only.
(cd "$root" && git ls-files -z --cached --others --exclude-standard) | python3 -c '
import os, shutil, sys
root, work = sys.argv[1], sys.argv[2]
for name in sys.stdin.buffer.read().decode().split("\0"):
    if name and os.path.isfile(os.path.join(root, name)):
        os.makedirs(os.path.dirname(os.path.join(work, name)), exist_ok=True)
        shutil.copy2(os.path.join(root, name), os.path.join(work, name))
' "$root" "$work"
src=$work
build=$work/build
cpus=$(python3 -c "print(','.join(str(c) for c in sorted(__import__('os').sched_getaffinity(0))[:$cores]))")

# Runs a command pinned to the cores and prints its wall and CPU time.
timed() {
  label=$1
  shift
  python3 - "$label" "$cpus" "$@" <<'PY'
import os, resource, subprocess, sys, time
label, cpus, command = sys.argv[1], sys.argv[2], sys.argv[3:]
start = time.monotonic()
run = subprocess.run(["taskset", "-c", cpus] + command, stdout=subprocess.PIPE, text=True)
if run.returncode != 0:
    sys.exit(run.stdout[-4000:] + f"\n{label}: the build failed")
wall = time.monotonic() - start
used = resource.getrusage(resource.RUSAGE_CHILDREN)
print(f"{label}: {wall:.1f} s wall, {used.ru_utime:.1f} s user + {used.ru_stime:.1f} s system")
PY
}

cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
echo "build type $type, $cores core(s) $*"
timed "from nothing" cmake --build "$build" --parallel "$cores"
echo "written: $(du -sm "$build" | cut -f1) MB"
touch "$src/people/member_points_window.cpp"
timed "one window file changed" cmake --build "$build" --parallel "$cores"
touch "$src/people/member_rules.h"
timed "a header of few files changed" cmake --build "$build" --parallel "$cores"

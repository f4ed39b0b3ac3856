#!/bin/sh
# Builds a release archive of the suite and signs it with the maker's
# Ed25519 key; the updater installs an archive only with that signature.
#
#   sh scripts/sign_release.sh --new-key KEY.pem
#       makes a new key (readable by its owner only) and prints its public
#       key, the value of the [shop] "Update public key" setting.
#   sh scripts/sign_release.sh KEY.pem [OUT_DIR]
#       builds the suite (build-release/), installs it into a staging folder,
#       packs that as OUT_DIR/kasvel.zip (default: release/) and writes the
#       signature OUT_DIR/kasvel.zip.sig beside it. Put both on the server
#       side by side; the address file names the archive.
#   sh scripts/sign_release.sh --from DIR KEY.pem [OUT_DIR]
#       packs and signs DIR as it is, without building.
#
# Prints the public key the archive verifies with.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)

public_key() {
  # The last 32 bytes of the DER form are the raw key.
  openssl pkey -in "$1" -pubout -outform DER | tail -c 32 | base64
}

if [ "${1:-}" = "--new-key" ]; then
  [ $# -eq 2 ] || { echo "usage: $0 --new-key KEY.pem" >&2; exit 2; }
  [ ! -e "$2" ] || { echo "$2 exists: not overwritten" >&2; exit 1; }
  (umask 077 && openssl genpkey -algorithm ed25519 -out "$2")
  public_key "$2"
  exit 0
fi

from=""
if [ "${1:-}" = "--from" ]; then
  [ $# -ge 3 ] || { echo "usage: $0 --from DIR KEY.pem [OUT_DIR]" >&2; exit 2; }
  from=$(cd "$2" && pwd)
  shift 2
fi
[ $# -ge 1 ] || { echo "usage: $0 [--from DIR] KEY.pem [OUT_DIR]" >&2; exit 2; }
key=$1
out=${2:-$root/release}
mkdir -p "$out"
out=$(cd "$out" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ -z "$from" ]; then
  build="$root/build-release"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DKASVEL_TESTS=OFF -DKASVEL_BENCH=OFF >/dev/null
  cmake --build "$build" --parallel
  cmake --install "$build" --prefix "$work/stage" >/dev/null
  from="$work/stage"
fi

# Links are followed (the updater takes no links); names are relative to
# the run directory, stored as UTF-8 with the archive's UTF-8 flag (so that
# "docs/说明.txt" is unpacked under its own name, whatever the packing
# machine's locale); no extra attributes but the Unix modes.
python3 - "$from" "$work/kasvel.zip" <<'PY'
import os, sys, zipfile
source, archive = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(archive, 'w', zipfile.ZIP_DEFLATED) as z:
    for folder, folders, files in os.walk(source, followlinks=True):
        folders.sort()
        for name in folders + sorted(files):
            path = os.path.join(folder, name)
            z.write(path, os.path.relpath(path, source))
PY
openssl pkeyutl -sign -inkey "$key" -rawin -in "$work/kasvel.zip" -out "$work/kasvel.zip.sig"
mv "$work/kasvel.zip" "$out/kasvel.zip"
mv "$work/kasvel.zip.sig" "$out/kasvel.zip.sig"
public_key "$key"

#!/bin/sh
# Installs the Debian packages of a list (scripts/packages.txt: what the build
# and the tests need) that are missing.
#   scripts/install_packages.sh [LIST]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
wanted=$(grep -v '^#' "${1:-$here/packages.txt}" | tr '\n' ' ')
missing=""
for p in $wanted; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "installing:$missing"
$sudo apt-get update -qq
# The server package must not start a system-wide server: the suite runs its
# own on the run directory's data folder.
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing >/dev/null

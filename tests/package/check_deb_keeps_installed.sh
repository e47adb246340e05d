#!/bin/sh
# The package check on a machine where a zephran package is installed
# already: it must leave that package alone. A stand-in package of another
# version is installed, the check is run, and the stand-in must still be
# there, of its version, before it is removed again. Needs root (dpkg -i).
# A machine with a zephran package of its own is not touched at all.
#   tests/package/check_deb_keeps_installed.sh
set -eu

here=$(cd "$(dirname "$0")" && pwd)
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo

if dpkg-query -W -f='${Status}' zephran 2>/dev/null | grep -q ' installed'; then
  echo "check_deb_keeps_installed: skipped: this machine has a zephran package of its own"
  exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/root/DEBIAN" "$work/root/usr/share/doc/zephran"
cat >"$work/root/DEBIAN/control" <<CONTROL
Package: zephran
Version: 0.0~standin
Architecture: all
Maintainer: Zephran maintainers <maintainers@zephran.invalid>
Description: stand-in for an installed zephran package (tests only)
CONTROL
echo "the user's own zephran" >"$work/root/usr/share/doc/zephran/STANDIN"
dpkg-deb --root-owner-group --build "$work/root" "$work/standin.deb" >/dev/null
$sudo dpkg -i "$work/standin.deb" >/dev/null

status=0
output=$(sh "$here/check_deb.sh" "$work/build" 2>&1) || status=$?
version=$(dpkg-query -W -f='${Version}' zephran 2>/dev/null || true)
marker=$(cat /usr/share/doc/zephran/STANDIN 2>/dev/null || true)
$sudo dpkg -r zephran >/dev/null

problem=""
[ "$status" -eq 0 ] || problem="the check failed (exit code $status)"
echo "$output" | grep -q '^check_deb: skipped: zephran 0.0~standin is installed' ||
  problem="the check did not say it was skipped"
[ "$version" = "0.0~standin" ] || problem="the installed package became ${version:-nothing}"
[ "$marker" = "the user's own zephran" ] || problem="the installed package's files changed"
[ ! -e "$work/build" ] || problem="the check built a package all the same"
if [ -n "$problem" ]; then
  echo "$output" >&2
  echo "check_deb_keeps_installed: $problem" >&2
  exit 1
fi
echo "check_deb_keeps_installed: an installed zephran package is left as it was"

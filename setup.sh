#!/bin/sh
# Installs the Debian packages that Zephran needs, after refreshing the
# package lists. Runs apt-get directly as root, else through sudo.
#   ./setup.sh demo    building and running the programs (run-demo.sh)
#   ./setup.sh tests   also every test and the package check (run-tests.sh)
#   ./setup.sh ci      also the sanitizer and fuzz builds (.ci/run)
#   ./setup.sh bench   the benchmarks (bench/run.sh)
#   ./setup.sh docs    also the README's screen pictures (tools/screen_pictures.sh)
# The lists are kept here only; the README, CONTRIBUTING.md and .ci/run name
# this script instead of repeating them.
set -e

# The programs: the compiler, curses for the screen, ICU and FriBidi for
# texts in other scripts.
build="cmake g++ make pkg-config libncurses-dev ncurses-term libicu-dev libfribidi-dev"
# zephran serve: the HTTP and JSON libraries.
build="$build libcpp-httplib-dev nlohmann-json3-dev"
# Real texts for the tests and benchmarks: the King James Bible, and the
# Hebrew and Greek Bibles of bibledit-data with the libraries of the tool
# that turns them into plain texts.
texts="bible-kjv bibledit-data libxml2-dev libsqlite3-dev"
# The web page's tests and figures: the browser and Node.js (npm is Debian's
# only where no other Node.js brought its own).
browser="chromium nodejs"
command -v npm >/dev/null 2>&1 || browser="$browser npm"
# The tests: GoogleTest, tmux for the end-to-end tests (and procps for their
# process look-ups), a print spooler, what building a Debian package takes,
# and the browser.
tests="$build $texts libgtest-dev tmux procps cups-daemon cups-client dpkg-dev file $browser"
# The pictures of the screen: Python's imaging library and the DejaVu fonts
# draw what tmux captured of the real programs.
pictures="python3-pil fonts-dejavu-core"

case "${1:-}" in
  demo) packages=$build ;;
  tests) packages=$tests ;;
  ci) packages="$tests clang libclang-rt-dev" ;;
  bench) packages="$build $texts libbenchmark-dev tmux python3 $browser" ;;
  docs) packages="$tests $pictures" ;;
  *)
    echo "usage: ./setup.sh demo|tests|ci|bench|docs" >&2
    exit 2
    ;;
esac

if [ "$(id -u)" -eq 0 ]; then
  as_root=""
elif command -v sudo >/dev/null 2>&1; then
  as_root="sudo"
else
  echo "setup.sh: installing packages needs root; run it as root or install sudo" >&2
  exit 1
fi

# Recommended packages are left out: the print spooler alone would bring an
# init system, udev and a network service browser.
$as_root env DEBIAN_FRONTEND=noninteractive apt-get update
# shellcheck disable=SC2086
$as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $packages

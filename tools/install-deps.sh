#!/bin/sh
# Installs the Debian packages that building, testing and the demo need, and only those
# that are missing. Works as root (CI) or through sudo.
set -eu
packages="cmake ninja-build make g++ clang libclang-rt-14-dev googletest libgtest-dev
libbenchmark-dev nlohmann-json3-dev g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
wine64 gpsd gpsd-clients socat python3 xvfb xauth x11-utils xclip openbox imagemagick clang-format"
# The C++ check that clang-format cannot make (braces around every body, tools/check-braces.sh)
# and clang-apply-replacements, which its --fix needs.
packages="$packages clang-tidy clang-tools"
# The map page: its servers (run unprivileged from the build tree, never as the packages'
# own services), APCu (the page's parsed tile configuration), PHPUnit, Leaflet, the browser
# tests' Chromium and the benchmark's wrk.
packages="$packages nginx php-fpm php-cli php-apcu phpunit libjs-leaflet chromium chromium-driver
python3-selenium wrk"
# The lite page's HTML 4 checks: a text browser, and the SGML validator with the HTML 4.01 DTD.
packages="$packages lynx opensp w3c-sgml-lib"
# The 32-bit tree (build/win32): mingw-w64's i686 compiler, and Debian's 32-bit Wine from
# the i386 architecture beside the 64-bit one.
packages="$packages g++-mingw-w64-i686-posix binutils-mingw-w64-i686 wine32:i386"
# The format check of the map page's PHP (PSR-12) and of the Python (black, flake8).
packages="$packages php-codesniffer black flake8"
# make install: the launcher's own Python environment, its package installed there by pip
# from its project file, offline.
packages="$packages python3-venv python3-pip python3-setuptools python3-wheel"
missing=""
for p in $packages; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = "installed" ] || missing="$missing $p"
done
if [ -z "$missing" ]; then
  echo "deps: everything is installed"
  exit 0
fi
echo "deps: installing$missing"
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
fi
$sudo apt-get update -q
# gpsd's package starts a system daemon on port 2947; tests run their own on other ports.
# Another install running at the same time holds the dpkg lock: wait for it.
$sudo apt-get install -y -q -o DPkg::Lock::Timeout=600 $missing

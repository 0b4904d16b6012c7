#!/usr/bin/env bash
# Checks the Debian package and the desktop files of a package build: lintian without errors
# or warnings, desktop-file-validate, appstreamcli validate (offline), then installs the
# package's files into a scratch folder and plays a scripted game from there.
#
#   packaging/check.sh BUILD_DIR
set -euo pipefail
build="$1"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
deb="$(ls -t "$build"/meriwen_*.deb | head -1)"
echo "checking $deb"
lintian --fail-on error,warning --tag-display-limit 0 "$deb"
desktop-file-validate "$root/packaging/com.kestrano.meriwen.desktop"
appstreamcli validate --no-net --pedantic "$build/packaging/com.kestrano.meriwen.metainfo.xml"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
dpkg-deb -x "$deb" "$stage"
bash "$root/packaging/play-installed.sh" "$stage/usr/games/meriwen"
echo "the package is sound"

#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need, but only
# those that are missing. Uses sudo when not run as root. `setup.sh fuzz` installs what
# `make fuzz` needs besides (clang and libFuzzer's runtime).
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libx11-dev
  libopenal-dev libopenal1 libsndfile1-dev
  nlohmann-json3-dev libcurl4-openssl-dev
  libgtest-dev libbenchmark-dev
  xvfb xdotool x11-apps imagemagick
  clang-format clang-tidy
  dpkg-dev lintian desktop-file-utils appstream
  gnuplot-nox python3-distributed
)
if [ "${1:-}" = "fuzz" ]; then
  packages=(clang libclang-rt-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=""
elif command -v sudo >/dev/null 2>&1; then
  SUDO="sudo"
else
  echo "These packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

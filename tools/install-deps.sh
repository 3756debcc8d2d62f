#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build, run and test Kestrune.
# Runs apt-get as root, or through sudo; does nothing when every package is present.
set -euo pipefail

PACKAGES=(
    build-essential cmake ninja-build pkg-config python3 git clang-format clang-tidy
    libsdl2-dev libx11-dev libxext-dev zlib1g-dev libdeflate-dev
    libfreetype-dev libharfbuzz-dev libfontconfig-dev fonts-ipafont-gothic fonts-ipafont-mincho fonts-liberation
    libogg-dev libvorbis-dev
    libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libswresample-dev
    libgtk-3-dev
    libgtest-dev libgmock-dev libbenchmark-dev libpng-dev libspng-dev
    libspeechd-dev
    xvfb xdotool x11-apps x11-utils xclip openbox
    clang libclang-rt-14-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=()
if [ "$(id -u)" -ne 0 ]; then
    SUDO=(sudo)
fi
echo "Installing: ${missing[*]}"
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"

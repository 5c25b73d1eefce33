#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the programs need.
# Idempotent: quiet and quick when everything is present.
set -euo pipefail

packages=(
  g++ cmake make pkg-config ninja-build
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev
  libsdl2-dev libsdl2-mixer-dev
  libfreetype-dev libfontconfig-dev libpng-dev zlib1g-dev
  fonts-arphic-uming fonts-arphic-ukai fonts-wqy-zenhei
  freepats timgm6mb-soundfont
  xvfb xauth xdotool
  openbox x11-apps x11-utils
  liberfa-dev
  clang libclang-rt-14-dev llvm-14
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

#!/usr/bin/env bash
# Installs what building and testing KESTRIX need, only what is missing: the
# Debian packages (root or sudo needed then), and the npm package of DOSBox-X.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"

packages=(cmake g++ ninja-build libgtest-dev libgmock-dev nlohmann-json3-dev clang-14
          clang-format-14 libclang-rt-14-dev libunicorn-dev dosbox dosfstools mtools xvfb xdotool
          imagemagick python3)
command -v npm >/dev/null || packages+=(nodejs npm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq </dev/null
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
fi

# DOSBox-X for the emulator tests: the npm package pinned in package-lock.json.
if [ ! -d "$root/node_modules/emulators" ]; then
  (cd "$root" && npm ci --no-audit --no-fund --loglevel=error) </dev/null
fi

#!/usr/bin/env bash
# Installs the Debian packages that building and testing KESTRIX need,
# only those that are missing. Needs root (or sudo) when something is missing.
set -euo pipefail

# DOSBox-X for the emulator tests: the npm package pinned in package-lock.json.
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ ! -d "$root/node_modules/emulators" ] && command -v npm >/dev/null; then
  (cd "$root" && npm ci --no-audit --no-fund --loglevel=error) </dev/null
fi

packages=(cmake g++ ninja-build libgtest-dev libgmock-dev nlohmann-json3-dev clang
          libclang-rt-14-dev dosbox dosfstools mtools xvfb xdotool imagemagick python3)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq </dev/null
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null

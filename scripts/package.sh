#!/usr/bin/env bash
# Builds KESTRIX.COM and writes the DOS package: build/KESTRIX.ZIP and the
# same bytes under build/KESTRIX-<version>.ZIP. The same commit gives the
# same bytes (scripts/package.py tells how).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
version="$(tr -d '[:space:]' < "$root/VERSION")"
if [ ! -f "$root/build/build.ninja" ]; then
  "$root/scripts/setup.sh"
  cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$root/build" --target kestrix_com
python3 "$root/scripts/package.py" --com "$root/build/KESTRIX.COM" \
  --out "$root/build/KESTRIX.ZIP" --out "$root/build/KESTRIX-$version.ZIP"

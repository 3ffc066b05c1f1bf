#!/usr/bin/env bash
# Builds KESTRIX.COM (scripts/build.sh; on a new build/ after scripts/setup.sh)
# and writes the DOS package: build/KESTRIX.ZIP and the same bytes under
# build/KESTRIX-<version>.ZIP. The same commit gives the same bytes
# (scripts/package.py tells how).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
version="$(tr -d '[:space:]' < "$root/VERSION")"
[ -f "$root/build/CMakeCache.txt" ] || "$root/scripts/setup.sh"
"$root/scripts/build.sh" --target kestrix_com
python3 "$root/scripts/package.py" --com "$root/build/KESTRIX.COM" \
  --out "$root/build/KESTRIX.ZIP" --out "$root/build/KESTRIX-$version.ZIP"

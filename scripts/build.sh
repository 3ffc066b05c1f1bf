#!/usr/bin/env bash
# Configures build/ and builds in it; installs nothing (scripts/setup.sh does).
#   scripts/build.sh [-DNAME=VALUE...] [ARGS of cmake --build...]
#   scripts/build.sh                                 everything
#   scripts/build.sh --target kestrix_com screendump  KESTRIX.COM and SCRNDUMP.COM
# The -D options go to the configure step. KESTRIX_WERROR=ON (or OFF) in the
# environment sets the CMake option of that name; .ci/run turns it on.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
configure=()
while [ $# -gt 0 ] && [[ $1 == -D* ]]; do
  configure+=("$1")
  shift
done
[ -n "${KESTRIX_WERROR:-}" ] && configure+=("-DKESTRIX_WERROR=$KESTRIX_WERROR")
# A new build/ gets Ninja; an existing one keeps its generator and settings.
[ -f "$root/build/CMakeCache.txt" ] || configure+=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo)
cmake -S "$root" -B "$root/build" "${configure[@]}" >/dev/null
cmake --build "$root/build" -j"$(nproc)" "$@"

#!/usr/bin/env bash
# Configures build/ (scripts/configure.sh) and builds in it; installs nothing
# (scripts/setup.sh does).
#   scripts/build.sh [-DNAME=VALUE...] [ARGS of cmake --build...]
#   scripts/build.sh                                  everything
#   scripts/build.sh --target kestrix_com screendump  KESTRIX.COM and SCRNDUMP.COM (and the
#                                                     translator and help packer they need)
# The -D options go to the configure step. KESTRIX_WERROR=ON (or OFF) in the
# environment sets the CMake option of that name; .ci/run turns it on. The
# build runs CMAKE_BUILD_PARALLEL_LEVEL jobs when that is set, else one per core.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
configure=()
while [ $# -gt 0 ] && [[ $1 == -D* ]]; do
  configure+=("$1")
  shift
done
"$root/scripts/configure.sh" "${configure[@]}"
cmake --build "$root/build" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" "$@"

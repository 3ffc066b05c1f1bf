#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole suite under
# ctest: unit and end-to-end tests on the simulated machine, the same under
# AddressSanitizer and UndefinedBehaviorSanitizer, the fuzz targets for a
# bounded time, and KESTRIX.COM inside DOSBox. Arguments go to ctest.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" -DKESTRIX_HOST=ON
cd "$root/build"
ctest --output-on-failure -j"$(nproc)" "$@"

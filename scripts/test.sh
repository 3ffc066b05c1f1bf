#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole suite under
# ctest: unit and end-to-end tests on the simulated machine, the same under
# AddressSanitizer and UndefinedBehaviorSanitizer, the real KESTRIX.COM
# against the host build on the simulated machines (sim-com), the fuzz
# targets for a bounded time, the size check of KESTRIX.COM, the package
# test, and KESTRIX.COM inside DOSBox (dosbox) and DOSBox-X (dosbox-x).
# Arguments go to ctest.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" -DKESTRIX_HOST=ON
cd "$root/build"
ctest --output-on-failure -j"$(nproc)" "$@"

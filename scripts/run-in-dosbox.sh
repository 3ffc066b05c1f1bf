#!/usr/bin/env bash
# Installs what is missing, builds KESTRIX.COM and runs it inside DOSBox on
# the default machine with the given arguments, then shows its output, exit
# code and variables.
#   scripts/run-in-dosbox.sh VIDEO +SYS +CPU
#   scripts/run-in-dosbox.sh --machine hercules -- VIDEO
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" --target kestrix_com screendump >/dev/null
KESTRIX_COM="$root/build/KESTRIX.COM" exec "$root/tools/dosbox-run" "$@"

#!/usr/bin/env bash
# Configures build/, the one way every script does it; installs nothing.
#   scripts/configure.sh [-DNAME=VALUE...]
# A new build/ gets Ninja and RelWithDebInfo; an existing one keeps its
# generator and settings. KESTRIX_WERROR=ON (or OFF) in the environment sets
# the CMake option of that name. The further arguments go to cmake after these.
# Configure's own messages go to standard error (so that a caller which
# silences the build's progress still shows them), less CMake's routine
# lines; when configure fails, its whole output.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
args=()
[ -f "$build/CMakeCache.txt" ] || args+=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo)
[ -n "${KESTRIX_WERROR:-}" ] && args+=("-DKESTRIX_WERROR=$KESTRIX_WERROR")
args+=("$@")

log="$(mktemp)"
trap 'rm -f "$log"' EXIT
rc=0
cmake -S "$root" -B "$build" "${args[@]}" >"$log" 2>&1 || rc=$?
if [ "$rc" -ne 0 ]; then
  cat "$log" >&2
  echo "scripts/configure.sh: configuring build/ failed" >&2
  exit "$rc"
fi
# CMake's routine lines: compiler checks, packages found, the closing three.
routine='^-- (The [A-Z]+ compiler identification|Found assembler|Detecting |Check for working '
routine+='|Looking for |Performing Test |Checking for module | *Found |Configuring done'
routine+='|Generating done|Build files have been written)'
grep -Ev "$routine" "$log" >&2 || true

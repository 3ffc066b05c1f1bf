#!/usr/bin/env bash
# The benchmark (not a test): builds KESTRIX.COM and prints
#  1. its size, with a breakdown from the linker map (help text, code per
#     module, data);
#  2. emulated milliseconds per run for several command lines on svga_s3 and
#     hercules in DOSBox 0.74 at a fixed 3000 cycles per millisecond, each as
#     (20 runs - 20 runs of an empty .COM) / 20 in one session;
#  3. the simulated machine's cost counts (see the marked place below).
# Options: --runs N (default 20), --machine TYPE (repeatable; default
# svga_s3 and hercules).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target kestrix_com >/dev/null

echo "== Size"
python3 "$root/tools/bench/size_report.py" "$build"

# TICKS.COM, the clock inside the emulator (tools/bench/ticks.S).
ticks="$build/bench/TICKS.COM"
mkdir -p "$build/bench"
c++ -m16 -march=i386 -c "$root/tools/bench/ticks.S" -o "$build/bench/ticks.o"
c++ -m16 -nostdlib -static -no-pie -Wl,--build-id=none -Wl,-T,"$root/platform/dos/kestrix.ld" \
    "$build/bench/ticks.o" -o "$ticks"

echo
echo "== Emulated ms per run (DOSBox 0.74, cycles=fixed 3000)"
python3 "$root/tools/bench/emulated_ms.py" "$ticks" "$@"

echo
echo "== Cost counts on the simulated machine"
# ---------------------------------------------------------------------------
# PLACE FOR THE SIMULATED MACHINE'S DETERMINISTIC COUNTS (to be added): far-
# memory bytes read and written, interrupt calls and port reads per run, for
# the command lines above and for environment blocks of 160 bytes, 1 KB, 4 KB
# and 32 KB.
# ---------------------------------------------------------------------------
echo "(not yet available)"

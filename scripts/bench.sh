#!/usr/bin/env bash
# The benchmark (not a test): builds KESTRIX.COM and prints
#  1. its size, with a breakdown from the linker map (help text, code per
#     module, data);
#  2. emulated milliseconds per run for several command lines on svga_s3 and
#     hercules in DOSBox 0.74 at a fixed 3000 cycles per millisecond, each as
#     (20 runs - 20 runs of an empty .COM) / 20 in one session, and the cost
#     of each further variable; NP > NUL; the paged help with the keys PgDn
#     x23, End, Home and Esc stuffed by KEYS.COM, per page (also less a run
#     that quits at the first pause: after the start); and +E, the
#     full line, NP > NUL and the paged help at about the speed of a
#     4.77 MHz PC/XT: DOSBox-X, cputype 8086, cga and mda, a fixed 300
#     cycles per millisecond, 3 runs each (a run on mda takes seconds);
#  3. the simulated machine's cost counts, the same on every host;
#  4. the instructions KESTRIX.COM itself runs on the simulated processor,
#     with their 8088 ms at 4.77 MHz, also the same on every host;
#  5. the wait on a 4.77 MHz PC/XT (ibm-pc-cga and ibm-xt-mda of the
#     machine library) for +E, the full line and the pager's PgDn: 8088
#     clocks of the run on the simulated processor, its ms from the
#     bus-aware clocks, the modelled load time from a 360 KB diskette and
#     from an XT hard disk (tools/bench/xt_load.py) and their sum, from
#     Enter to the prompt (tools/bench/xt_wait.py, after its self-check).
# Options: --runs N (default 20), --machine TYPE (repeatable; default
# svga_s3 and hercules).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
"$root/scripts/setup.sh"
# Configure's messages still show (on standard error); the build's progress not.
"$root/scripts/build.sh" --target kestrix_com ticks keys kestrix-sim >/dev/null

echo "== Size"
python3 "$root/tools/bench/size_report.py" "$build"

# TICKS.COM, the clock inside the emulator (tools/bench/ticks.S).
ticks="$build/TICKS.COM"

keys="$build/KEYS.COM"
bench() { python3 "$root/tools/bench/emulated_ms.py" "$ticks" "$@"; }
full="VIDEO +SYS +CPU +VER +KBD"

echo
echo "== Emulated ms per run (DOSBox 0.74, cycles=fixed 3000)"
bench "$@"
bench --machine svga_s3 --runs 5 "NP > NUL"
echo "-- the paged help, keys stuffed by KEYS.COM"
bench --machine svga_s3 --help-keys "$keys"

echo
echo "== Emulated ms per run at XT speed (DOSBox-X, cputype 8086, cycles=fixed 300)"
# A run on mda takes about 2.7 s (the adapter test's port reads): 3 runs.
bench --xt --machine cga --machine mda --runs 3 "+E" "$full" "NP > NUL"
echo "-- the paged help, keys stuffed by KEYS.COM"
bench --xt --machine cga --machine mda --help-keys "$keys"

echo
echo "== Cost counts on the simulated machine (the same on every host)"
# Far-memory bytes read and written, interrupt calls and port reads per run,
# for the command lines above on the default machine and for master
# environments of 160 bytes, 1 KB, 4 KB and 32 KB; "one more variable" is
# the difference +SYS +CPU minus +SYS, the cost of one further write.
sim="$build/kestrix-sim"
costs() { "$sim" --costs "$@" 2>&1 >/dev/null | sed -n 's/^--- costs: \(.*\) ---$/\1/p'; }
for line in "+E" "VIDEO" "VIDEO +SYS +CPU +VER +KBD"; do
  # shellcheck disable=SC2086
  printf '%-28s %s\n' "$line" "$(costs $line)"
done
printf '%-28s %s\n' "hercules (ibm-xt-hgc) +E" "$(costs --machine ibm-xt-hgc +E)"
echo
for size in 160 1024 4096 32768; do
  one=$(costs --env-size "$size" +SYS)
  two=$(costs --env-size "$size" +SYS +CPU)
  read -r r1 _ _ w1 _ <<<"$one"
  read -r r2 _ _ w2 _ <<<"$two"
  printf 'block %5d bytes: +SYS %s; one more variable: %d bytes read, %d written\n' \
    "$size" "$one" $((r2 - r1)) $((w2 - w1))
done

echo
echo "== Instructions of KESTRIX.COM on the simulated processor (the same on every host)"
# The real binary on the default machine (an 80386 with VGA), for the command
# lines above, the whole help, and the +SYS rows in a 32 KB block.
instructions() {
  "$sim" --com "$build/KESTRIX.COM" --costs "$@" 2>&1 >/dev/null |
    sed -n 's/^--- costs: \([0-9]*\) instructions.*/\1/p'
}
# With each its 8088 time at 4.77 MHz: the instruction tables' clocks to
# the bus-aware ones.
ms8088() {
  "$sim" --com "$build/KESTRIX.COM" --costs "$@" 2>&1 >/dev/null |
    sed -n 's/^--- costs: .*8088 (\([0-9.]* to [0-9.]* ms\)).*/\1/p'
}
for line in "+E" "VIDEO" "VIDEO +SYS +CPU +VER +KBD" "-V +ENV" "NP"; do
  # shellcheck disable=SC2086
  printf '%-28s %9s instructions, 8088 %s\n' "$line" "$(instructions $line)" "$(ms8088 $line)"
done
one=$(instructions --env-size 1088 +SYS)   # DOSBox's block, as the developer document counts it
two=$(instructions --env-size 1088 +SYS +TENV)
printf '%-28s %9s instructions\n' "each further variable" $((two - one))
one=$(instructions --env-size 32768 +SYS)
two=$(instructions --env-size 32768 +SYS +CPU)
printf '%-28s %9s instructions; one more variable: %d\n' "block 32768 bytes: +SYS" "$one" \
  $((two - one))

echo
echo "== The wait on a 4.77 MHz PC/XT (8088 clocks on the simulated machine;" \
  "load model: tools/bench/xt_load.py)"
# The load model and the costs-line parser check themselves first.
check=$(python3 "$root/tools/bench/xt_wait_test.py" 2>&1) || {
  echo "$check"
  exit 1
}
python3 "$root/tools/bench/xt_wait.py" "$sim" "$build/KESTRIX.COM"

#!/usr/bin/env bash
# Counts the instructions of a whole start-up (callgrind) and its peak resident memory
# (/usr/bin/time), for the program's start-up and for the bare window, and prints the ratios.
# Usage: measure.sh path/to/startup_bench path/to/startup_bare
set -euo pipefail
bench=$1
bare=$2
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

instructions() { # program [argument]
  valgrind --tool=callgrind --callgrind-out-file="$work/out" "$@" >/dev/null 2>"$work/log"
  sed -n 's/^summary: //p' "$work/out"
}

peak_kib() { # program [argument]; the smallest of five runs, the least disturbed by the machine
  local best=""
  for _ in 1 2 3 4 5; do
    /usr/bin/time -f '%M' -o "$work/rss" "$@" >/dev/null 2>&1
    local kib
    kib=$(tail -n 1 "$work/rss")
    if [ -z "$best" ] || [ "$kib" -lt "$best" ]; then best=$kib; fi
  done
  echo "$best"
}

bench_ir=$(instructions "$bench")
bare_ir=$(instructions "$bare")
bench_kib=$(peak_kib "$bench")
bare_kib=$(peak_kib "$bare")
fonts_ir=$(instructions "$bare" --fonts)
fonts_kib=$(peak_kib "$bare" --fonts)

printf '%-14s %15s %12s\n' "" "instructions" "peak KiB"
printf '%-14s %15s %12s\n' "startup_bench" "$bench_ir" "$bench_kib"
printf '%-14s %15s %12s\n' "startup_bare" "$bare_ir" "$bare_kib"
printf '%-14s %15s %12s\n' "  --fonts" "$fonts_ir" "$fonts_kib"
awk -v a="$bench_ir" -v b="$bare_ir" -v c="$bench_kib" -v d="$bare_kib" 'BEGIN {
  printf "ratio %.3f (target 1.15 or less), memory above the bare window %.2f MiB (target 5)\n",
         a / b, (c - d) / 1024 }'
awk -v a="$bench_ir" -v b="$fonts_ir" 'BEGIN {
  printf "ratio to the bare window in the same fonts %.3f\n", a / b }'

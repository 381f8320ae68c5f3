#!/usr/bin/env bash
# Counts the instructions of a whole start-up (callgrind) and its peak resident memory
# (/usr/bin/time), for a program's start-up and for its bare window, and prints the ratios.
# Usage: measure.sh [--fonts] TARGET path/to/bench path/to/bare [bare arguments...]
# TARGET is the ratio aimed at; with --fonts the bare window is measured with --fonts as well.
set -euo pipefail
fonts=false
if [ "$1" = --fonts ]; then
  fonts=true
  shift
fi
target=$1
bench=$2
bare=$3
shift 3
bareArgs=("$@")
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A data folder of its own, so no sheet left by a real run is offered for restoring.
export XDG_DATA_HOME="$work/data"

instructions() { # program [argument...]
  valgrind --tool=callgrind --callgrind-out-file="$work/out" "$@" >/dev/null 2>"$work/log"
  sed -n 's/^summary: //p' "$work/out"
}

peak_kib() { # program [argument...]; the smallest of five runs, the least disturbed by the machine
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
bare_ir=$(instructions "$bare" "${bareArgs[@]}")
bench_kib=$(peak_kib "$bench")
bare_kib=$(peak_kib "$bare" "${bareArgs[@]}")

printf '%-22s %15s %12s\n' "" "instructions" "peak KiB"
printf '%-22s %15s %12s\n' "$(basename "$bench")" "$bench_ir" "$bench_kib"
printf '%-22s %15s %12s\n' "$(basename "$bare")" "$bare_ir" "$bare_kib"
awk -v a="$bench_ir" -v b="$bare_ir" -v c="$bench_kib" -v d="$bare_kib" -v t="$target" 'BEGIN {
  printf "ratio %.3f (target %s or less), memory above the bare window %.2f MiB\n",
         a / b, t, (c - d) / 1024 }'

if $fonts; then
  fonts_ir=$(instructions "$bare" --fonts)
  fonts_kib=$(peak_kib "$bare" --fonts)
  printf '%-22s %15s %12s\n' "  --fonts" "$fonts_ir" "$fonts_kib"
  awk -v a="$bench_ir" -v b="$fonts_ir" 'BEGIN {
    printf "ratio to the bare window in the same fonts %.3f\n", a / b }'
fi

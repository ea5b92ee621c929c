#!/usr/bin/env bash
# A library's worth of small files: the per-file cost of a batch (claiming a
# name, the work folder, fsync, the rename) beside the encoding itself.
# Usage: bench/batch/run.sh [BIN_DIR] [FILES] [BASELINE_BIN_DIR]
#   BIN_DIR           the program folder to measure (default: build/bin)
#   FILES             how many half-second files (default: 2000)
#   BASELINE_BIN_DIR  another build's program folder to compare with
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "${1:-$here/../../build/bin}" && pwd)
count=${2:-2000}
base=${3:-}
work=$(mktemp -d "${BENCH_DIR:-$here/../../build}/bench-batch.XXXXXX")
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/src"
ffmpeg -v error -y -f lavfi -i "sine=f=440:d=0.5" -ar 44100 -ac 2 -c:a pcm_s16le "$work/one.wav"
for i in $(seq -w 1 "$count"); do cp "$work/one.wav" "$work/src/f$i.wav"; done
printf '%s\n' "$work"/src/*.wav >"$work/list"

run() { # bin out -> wall seconds
    local t0 t1
    rm -rf "$2"
    sync
    t0=$(date +%s.%N)
    xargs -a "$work/list" -d '\n' "$1/sonvale-cli" convert --format mp3 --jobs "$(nproc)" --out "$2" >/dev/null
    t1=$(date +%s.%N)
    echo "$t1 - $t0" | bc -l
}

median() { sort -n | awk '{a[NR]=$1} END{print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }

# Rounds alternate between the builds, so a slow spell of the machine (disk,
# neighbours on a shared host) weighs on both; the medians are compared.
rounds=${ROUNDS:-5}
: >"$work/this"
: >"$work/base"
for _ in $(seq "$rounds"); do
    run "$bin" "$work/out" >>"$work/this"
    if [[ -n $base ]]; then run "$(cd "$base" && pwd)" "$work/out" >>"$work/base"; fi
done
echo "== $count half-second WAVs to MP3, $(nproc) cores, $(df -T "$work" | awk 'NR==2{print $2}'), median of $rounds =="
t=$(median <"$work/this")
printf 'this build:     %6.2f s  (%.2f ms a file; runs: %s)\n' "$t" "$(echo "$t * 1000 / $count" | bc -l)" \
    "$(sort -n "$work/this" | xargs printf '%.2f ')"
if [[ -n $base ]]; then
    b=$(median <"$work/base")
    printf 'baseline:       %6.2f s  (%.2f ms a file; runs: %s)\n' "$b" "$(echo "$b * 1000 / $count" | bc -l)" \
        "$(sort -n "$work/base" | xargs printf '%.2f ')"
    printf 'overhead:       %+.1f %%\n' "$(echo "($t - $b) * 100 / $b" | bc -l)"
fi

# The syncs alone: the wall time the run's threads spend inside fsync,
# counted by strace (which slows the rest, not the calls it times). They run
# beside the encoding, so this is not added to the run's time one for one.
if command -v strace >/dev/null; then
    rm -rf "$work/out"
    strace -f -c -w -qq --seccomp-bpf -e trace=fsync,fdatasync -o "$work/sync" \
        xargs -a "$work/list" -d '\n' "$bin/sonvale-cli" convert --format mp3 --jobs "$(nproc)" --out "$work/out" >/dev/null
    awk '$NF=="fsync"||$NF=="fdatasync"{printf "fsync:          %6.2f s in %d calls (%.2f ms a call, wall)\n", $2, $4, $2*1000/$4}' "$work/sync"
fi

#!/usr/bin/env bash
# The music diet on 8 generated songs: wall time of `sonvale-cli diet` with one
# worker against two (median of RUNS runs each, interleaved so a busy machine
# slows both alike), and the projected total size against the real one for
# every method.
# Usage: bench/diet/run.sh [BUILD_DIR] [RUNS]   (defaults: build, 3)
# SECONDS_EACH (default 60) sets the songs' length, CHOICE (default mp3) the output choice.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
runs=${2:-3}
length=${SECONDS_EACH:-60}
choice=${CHOICE:-mp3}
cli="$build/bin/sonvale-cli"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Eight songs of different tones over pink noise, 44.1 kHz stereo.
mkdir -p "$work/in"
i=0
for f in 220 262 294 330 349 392 440 494; do
    i=$((i + 1))
    ffmpeg -v error -y -f lavfi -i "sine=f=$f:d=$length" -f lavfi -i "sine=f=$((f * 3 / 2)):d=$length" \
        -f lavfi -i "anoisesrc=c=pink:a=0.1:d=$length:seed=$i" \
        -filter_complex "[0][2]amix=inputs=2[l];[1][2]amix=inputs=2[r];[l][r]amerge=inputs=2" \
        -ar 44100 -ac 2 -c:a pcm_s16le "$work/in/song$i.wav"
done

seconds() { # command... -> wall seconds
    local t0 t1
    t0=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
    t1=$(date +%s.%N)
    echo "$t1 - $t0" | bc -l
}
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
diet() { # jobs method outdir
    rm -rf "$3"
    "$cli" diet --to "$choice" --method "$2" --jobs "$1" --out "$3" "$work"/in/*.wav
}
bytes() { du -b "$1"/* | awk '{s += $1} END {print s}'; }

echo "machine: $(nproc) cores; load before: $(uptime | sed 's/.*load average: //')"
echo "input: 8 generated ${length}-second 44.1 kHz stereo WAVs ($(bytes "$work/in") bytes), --to $choice"
echo

: >"$work/t1"
: >"$work/t2"
for _ in $(seq "$runs"); do
    seconds diet 1 2 "$work/o1" >>"$work/t1"
    seconds diet 2 2 "$work/o2" >>"$work/t2"
done
cmp <(cd "$work/o1" && md5sum ./*) <(cd "$work/o2" && md5sum ./*) && same=identical || same=DIFFERENT
t1=$(median <"$work/t1")
t2=$(median <"$work/t2")
echo "Method 2, median of $runs runs:"
echo
echo "| --jobs 1 s | --jobs 2 s | speed-up | outputs |"
echo "|------------|------------|----------|---------|"
printf "| %10.2f | %10.2f | %7.2fx | %s |\n" "$t1" "$t2" "$(echo "$t1 / $t2" | bc -l)" "$same"
echo

echo "Projection (sonvale-cli diet --dry-run) against the real run, per method:"
echo
echo "| method | today bytes | projected bytes | real bytes | projected saving | real saving | projected/real |"
echo "|--------|-------------|-----------------|------------|------------------|-------------|----------------|"
for m in 1 2 3 4; do
    line=$("$cli" diet --to "$choice" --method "$m" --out "$work/p" --dry-run "$work"/in/*.wav | grep '^projected total:')
    projected=$(echo "$line" | sed -E 's/^projected total: ([0-9]+) bytes.*/\1/')
    today=$(echo "$line" | sed -E 's/.*today ([0-9]+) bytes.*/\1/')
    diet 2 "$m" "$work/r$m" >/dev/null 2>&1
    real=$(bytes "$work/r$m")
    printf "| %6s | %11s | %15s | %10s | %15.1f%% | %10.1f%% | %14.3f |\n" "$m" "$today" "$projected" "$real" \
        "$(echo "(1 - $projected / $today) * 100" | bc -l)" "$(echo "(1 - $real / $today) * 100" | bc -l)" \
        "$(echo "$projected / $real" | bc -l)"
done
echo
echo "load after: $(uptime | sed 's/.*load average: //')"

#!/usr/bin/env bash
# APE speed against an older build of ours and against FFmpeg's decoder, as
# ratios of median wall times in one run (runs interleaved, so a busy machine
# slows every side alike). One-thread runs also show the median CPU time (user
# + system), which other load on a shared machine disturbs far less.
# Usage: bench/ape/compare.sh BASE_BIN [NEW_BIN] [RUNS]
#   BASE_BIN: bin folder of the build to beat (its sonvale-cli)
#   NEW_BIN:  bin folder of this build (default build/bin; needs sonvale-cli, ape_bench)
#   RUNS:     runs per measurement (default 7)
# LEVELS (default "2000 4000") picks the levels.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
base=$(cd "${1:?bin folder of the base build}" && pwd)
new=$(cd "${2:-$here/../../build/bin}" && pwd)
runs=${3:-7}
levels=${LEVELS:-2000 4000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

seconds() { # command... -> "wall cpu" seconds; wall to the millisecond (time's %e counts hundredths)
    local start end
    start=$(date +%s.%N)
    /usr/bin/time -f "%U %S" -o "$work/t" "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
    end=$(date +%s.%N)
    awk -v s="$start" -v e="$end" '{print e - s, $1 + $2}' "$work/t"
}
median() { # column
    awk -v c="$1" '{print $c}' | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
ratio() { echo "scale=2; $1 / $2" | bc -l; }

encode() { # cli level jobs outdir -> "wall cpu" seconds
    rm -rf "$4"
    mkdir -p "$4"
    seconds "$1" convert --format ape --ape-level "$2" --jobs "$3" --out "$4" "$work/music.wav"
}

"$new/ape_bench" --make-wav "$work/music.wav"
echo "input: 3 minutes of generated 44.1 kHz stereo music, $runs runs each, medians of wall time"
echo
echo "Wall time:"
echo
echo "| level | base 1 thread s | ours 1 thread s | ours 2 threads s | 1 thread vs base | 2 vs 1 threads | ffmpeg decode s | our decode s | decode ffmpeg/ours |"
echo "|-------|-----------------|-----------------|------------------|------------------|----------------|-----------------|--------------|--------------------|"
cpu=""
calls=""
for level in $levels; do
    : >"$work/b"; : >"$work/n1"; : >"$work/n2"; : >"$work/fd"; : >"$work/od"
    for _ in $(seq "$runs"); do
        encode "$base/sonvale-cli" "$level" 1 "$work/b$level" >>"$work/b"
        encode "$new/sonvale-cli" "$level" 1 "$work/n1$level" >>"$work/n1"
        encode "$new/sonvale-cli" "$level" 2 "$work/n2$level" >>"$work/n2"
    done
    cmp "$work/b$level/music.ape" "$work/n1$level/music.ape"
    cmp "$work/b$level/music.ape" "$work/n2$level/music.ape"
    ape="$work/n1$level/music.ape"
    for _ in $(seq "$runs"); do
        rm -f "$work/f.wav" "$work/o.wav"
        seconds ffmpeg -v error -y -i "$ape" -f wav "$work/f.wav" >>"$work/fd"
        seconds "$new/ape_bench" --decode "$ape" "$work/o.wav" >>"$work/od"
    done
    cmp "$work/o.wav" "$work/music.wav"
    b=$(median 1 <"$work/b"); n1=$(median 1 <"$work/n1"); n2=$(median 1 <"$work/n2")
    fd=$(median 1 <"$work/fd"); od=$(median 1 <"$work/od")
    printf "| %5s | %15.3f | %15.3f | %16.3f | %15sx | %13sx | %15.3f | %12.3f | %17sx |\n" "$level" "$b" "$n1" "$n2" \
        "$(ratio "$b" "$n1")" "$(ratio "$n1" "$n2")" "$fd" "$od" "$(ratio "$fd" "$od")"
    # The compression call alone, in a process that starts in milliseconds.
    : >"$work/c1"; : >"$work/c2"
    for _ in $(seq "$runs"); do
        rm -f "$work/c.ape"; "$new/ape_bench" --encode "$work/music.wav" "$work/c.ape" "$level" 1 >>"$work/c1"
        cmp "$work/c.ape" "$ape"
        rm -f "$work/c.ape"; "$new/ape_bench" --encode "$work/music.wav" "$work/c.ape" "$level" 2 >>"$work/c2"
        cmp "$work/c.ape" "$ape"
    done
    c1=$(median 1 <"$work/c1"); c2=$(median 1 <"$work/c2")
    # What the two cores allow: two one-thread calls started together. On
    # equal cores both take as long, and two threads can reach 2x; when one
    # core is slower, the best two threads can do against the faster is
    # 1 + fast / slow.
    : >"$work/pf"; : >"$work/ps"
    for _ in $(seq "$runs"); do
        rm -f "$work/p1.ape" "$work/p2.ape"
        "$new/ape_bench" --encode "$work/music.wav" "$work/p1.ape" "$level" 1 >"$work/pa" &
        "$new/ape_bench" --encode "$work/music.wav" "$work/p2.ape" "$level" 1 >"$work/pb"
        wait
        sort -g "$work/pa" "$work/pb" | head -1 >>"$work/pf"
        sort -g "$work/pa" "$work/pb" | tail -1 >>"$work/ps"
    done
    pf=$(median 1 <"$work/pf"); ps=$(median 1 <"$work/ps")
    calls+=$(printf "| %5s | %15.3f | %16.3f | %13sx | %14.3f | %14.3f | %17sx |" "$level" "$c1" "$c2" \
        "$(ratio "$c1" "$c2")" "$pf" "$ps" "$(echo "scale=2; 1 + $pf / $ps" | bc -l)")$'\n'
    b=$(median 2 <"$work/b"); n1=$(median 2 <"$work/n1"); fd=$(median 2 <"$work/fd"); od=$(median 2 <"$work/od")
    cpu+=$(printf "| %5s | %15.3f | %15.3f | %15sx | %15.3f | %12.3f | %17sx |" "$level" "$b" "$n1" \
        "$(ratio "$b" "$n1")" "$fd" "$od" "$(ratio "$fd" "$od")")$'\n'
done
echo
echo "CPU time (user + system), one thread:"
echo
echo "| level | base 1 thread s | ours 1 thread s | ours vs base    | ffmpeg decode s | our decode s | decode ffmpeg/ours |"
echo "|-------|-----------------|-----------------|-----------------|-----------------|--------------|--------------------|"
printf "%s" "$cpu"
echo
echo "The compression call alone (ape_bench --encode; wall time without the program's start-up),"
echo "and two one-thread calls started together (the faster and the slower of each pair):"
echo
echo "| level | 1 thread s      | 2 threads s      | 2 vs 1 threads | pair faster s  | pair slower s  | best 2 vs 1 there |"
echo "|-------|-----------------|------------------|----------------|----------------|----------------|-------------------|"
printf "%s" "$calls"

# Peak memory against file length: the same music four times over (12 minutes).
ffmpeg -v error -y -stream_loop 3 -i "$work/music.wav" -c copy "$work/long.wav"
peak() { # wav level threads -> peak resident KiB of one compression call
    rm -f "$work/m.ape"
    /usr/bin/time -f "%M" -o "$work/t" "$new/ape_bench" --encode "$1" "$work/m.ape" "$2" "$3" >/dev/null
    cat "$work/t"
}
echo
echo "Peak memory of the compression call (ape_bench --encode), 3 against 12 minutes of music:"
echo
echo "| level | threads | 3 min KiB | 12 min KiB |"
echo "|-------|---------|-----------|------------|"
for level in $levels; do
    for threads in 1 2; do
        printf "| %5s | %7s | %9s | %10s |\n" "$level" "$threads" "$(peak "$work/music.wav" "$level" "$threads")" \
            "$(peak "$work/long.wav" "$level" "$threads")"
    done
done
echo
echo "Every output was byte-identical to the base build's; every decode restored the WAV."

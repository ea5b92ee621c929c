#!/usr/bin/env bash
# One long file on two cores: a 30-minute WAV to MP3 128 kbit/s CBR and V2 VBR,
# sonvale-cli with one encoder thread (--jobs 1) against two (--jobs 2, the file
# cut into chunks encoded at once), and against lame and the ffmpeg command line
# at the same LAME quality (-q 5).
# Usage: bench/audio/mp3_threads.sh [BUILD_DIR] [RUNS]   (best of RUNS, default 2)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
runs=${2:-2}
cli="$build/bin/sonvale-cli"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

. "$here/common.sh"
make_wav 1800 "$work/long.wav"
ours() { # jobs options... : converts into $work/jJOBS
    local j=$1
    shift
    rm -rf "$work/j$j"
    "$cli" convert --format mp3 "$@" --jobs "$j" --out "$work/j$j" "$work/long.wav"
}
duration() { ffprobe -v error -show_entries format=duration -of csv=p=0 "$1"; }

echo "30-minute 44.1 kHz stereo WAV, best of $runs; load average $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
for mode in cbr vbr; do
    if [[ $mode == cbr ]]; then
        ours=(--bitrate 128 --quality 5)
        lame_args=(-b 128 -q 5)
        ff_args=(-b:a 128k -compression_level 5)
    else
        ours=(--vbr 32:320 --vbr-method new --vbr-quality 2 --quality 5)
        lame_args=(-V 2 -q 5)
        ff_args=(-q:a 2 -compression_level 5)
    fi
    t1=$(best_of "$runs" ours 1 "${ours[@]}")
    t2=$(best_of "$runs" ours 2 "${ours[@]}")
    t_lame=$(best_of "$runs" lame --quiet "${lame_args[@]}" "$work/long.wav" "$work/lame.mp3")
    t_ff=$(best_of "$runs" ffmpeg -v error -y -i "$work/long.wav" -c:a libmp3lame "${ff_args[@]}" "$work/ff.mp3")
    echo "$mode: --jobs 1 ${t1}s  --jobs 2 ${t2}s  speed-up $(ratio "$t1" "$t2")x  lame ${t_lame}s ($(ratio "$t_lame" "$t2")x)  ffmpeg ${t_ff}s ($(ratio "$t_ff" "$t2")x)"
    echo "  bytes --jobs 1 $(stat -c %s "$work"/j1/*.mp3)  --jobs 2 $(stat -c %s "$work"/j2/*.mp3)  lame $(stat -c %s "$work/lame.mp3")  ffmpeg $(stat -c %s "$work/ff.mp3")"
    echo "  duration --jobs 1 $(duration "$work"/j1/*.mp3) s  --jobs 2 $(duration "$work"/j2/*.mp3) s"
    rm -f "$work"/j2/*
    /usr/bin/time -f "  --jobs 2: %e s wall, %U s user, %P CPU, peak RSS %M KiB" \
        "$cli" convert --format mp3 "${ours[@]}" --jobs 2 --out "$work/j2" "$work/long.wav" 2>&1 >/dev/null | tail -1
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

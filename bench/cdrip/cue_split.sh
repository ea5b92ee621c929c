#!/usr/bin/env bash
# Splitting a whole-disc FLAC image by its CUE sheet into WAV tracks:
# `sonvale-cli rip --image album.cue --format wav` against the ffmpeg command
# line cutting the same tracks with -ss/-t. Prints the median wall time of each
# side and the ratio of the medians.
# Usage: bench/cdrip/cue_split.sh [BUILD_DIR] [MINUTES] [RUNS]   (default: build 60 3)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
minutes=${2:-60}
runs=${3:-3}
cli="$build/bin/sonvale-cli"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The image: two tones and pink noise, then a sheet of tracks of uneven lengths
# (4 minutes and a few seconds each, the last takes the rest).
seconds=$((minutes * 60))
ffmpeg -v error -y -f lavfi -i "sine=f=440:d=$seconds" -f lavfi -i "anoisesrc=c=pink:a=0.1:d=$seconds" \
    -f lavfi -i "sine=f=660:d=$seconds" \
    -filter_complex "[0][1]amix=inputs=2[l];[2][1]amix=inputs=2[r];[l][r]amerge=inputs=2" \
    -ar 44100 -ac 2 -c:a flac "$work/album.flac"
starts=() # in CD frames (75 per second)
{
    echo 'PERFORMER "Bench"'
    echo 'TITLE "Split"'
    echo 'FILE "album.flac" WAVE'
    pos=0 n=1
    while ((pos < (seconds - 60) * 75)); do
        printf '  TRACK %02d AUDIO\n    TITLE "T%02d"\n    INDEX 01 %02d:%02d:%02d\n' \
            "$n" "$n" $((pos / 4500)) $((pos / 75 % 60)) $((pos % 75))
        starts+=("$pos")
        pos=$((pos + 240 * 75 + (n * 337) % 1500))
        n=$((n + 1))
    done
} >"$work/album.cue"
tracks=${#starts[@]}
ends=("${starts[@]:1}" "$((seconds * 75))")

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
wall() { # command... -> wall seconds
    local t0 t1
    t0=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    t1=$(date +%s.%N)
    echo "$t1 - $t0" | bc -l
}
ours() {
    rm -rf "$work/o1"
    "$cli" rip --image "$work/album.cue" --format wav --out "$work/o1"
}
theirs() {
    rm -rf "$work/o2"
    mkdir -p "$work/o2"
    for ((i = 0; i < tracks; i++)); do
        s=${starts[$i]} e=${ends[$i]}
        ffmpeg -v error -y -ss "$(echo "$s / 75" | bc -l)" -t "$(echo "($e - $s) / 75" | bc -l)" \
            -i "$work/album.flac" -c:a pcm_s16le "$work/o2/$((i + 1)).wav"
    done
}

echo "== ${minutes}-minute FLAC image, $tracks tracks, $runs runs each =="
t1=() t2=()
for ((r = 0; r < runs; r++)); do
    t1+=("$(wall ours)")
    t2+=("$(wall theirs)")
done
m1=$(printf '%s\n' "${t1[@]}" | median)
m2=$(printf '%s\n' "${t2[@]}" | median)
n1=$(find "$work/o1" -name '*.wav' | wc -l)
n2=$(find "$work/o2" -name '*.wav' | wc -l)
printf 'sonvale-cli rip  median %.2fs  (%s files)\n' "$m1" "$n1"
printf 'ffmpeg -ss/-t    median %.2fs  (%s files)\n' "$m2" "$n2"
printf 'ratio sonvale/ffmpeg %.2f\n' "$(echo "$m1 / $m2" | bc -l)"

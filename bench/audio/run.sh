#!/usr/bin/env bash
# Speed and memory of the audio engine against the ffmpeg command line.
# Usage: bench/audio/run.sh [BUILD_DIR]   (default: build)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
cli="$build/bin/sonvale-cli"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

. "$here/common.sh"

echo "== 3-minute 44.1 kHz stereo WAV =="
make_wav 180 "$work/song.wav"
mkdir -p "$work/o1" "$work/o2"
# Same LAME quality on both sides: -q 5 (ours: Quality 5, the default).
t_ours=$(best_of 3 bash -c "rm -f '$work'/o1/*; '$cli' convert --format mp3 --bitrate 128 --quality 5 --jobs 1 --out '$work/o1' '$work/song.wav'")
t_ff=$(best_of 3 ffmpeg -v error -y -i "$work/song.wav" -c:a libmp3lame -b:a 128k -compression_level 5 "$work/o2/song.mp3")
echo "MP3 128k  sonvale-cli ${t_ours}s  ffmpeg ${t_ff}s  ratio $(ratio "$t_ours" "$t_ff")"
t_ours=$(best_of 3 bash -c "rm -f '$work'/o1/*; '$cli' convert --format ogg --bitrate 128 --jobs 1 --out '$work/o1' '$work/song.wav'")
t_ff=$(best_of 3 ffmpeg -v error -y -i "$work/song.wav" -c:a libvorbis -b:a 128k -minrate 128k -maxrate 128k "$work/o2/song.ogg")
echo "OGG 128k  sonvale-cli ${t_ours}s  ffmpeg ${t_ff}s  ratio $(ratio "$t_ours" "$t_ff")"
# Against the reference tool of the codec: same level, same seek table spacing.
t_ours=$(best_of 3 bash -c "rm -f '$work'/o1/*; '$cli' convert --format flac --flac-level 5 --jobs 1 --out '$work/o1' '$work/song.wav'")
t_ref=$(best_of 3 flac -s -f -5 -S 10s -o "$work/o2/song.flac" "$work/song.wav")
echo "FLAC -5   sonvale-cli ${t_ours}s  flac ${t_ref}s  ratio $(ratio "$t_ours" "$t_ref")  bytes $(stat -c %s "$work/o1/song.flac") / $(stat -c %s "$work/o2/song.flac")"
t_ours=$(best_of 3 bash -c "rm -f '$work'/o1/*; '$cli' convert --format opus --opus-bitrate 128 --jobs 1 --out '$work/o1' '$work/song.wav'")
t_ref=$(best_of 3 opusenc --quiet --bitrate 128 --vbr "$work/song.wav" "$work/o2/song.opus")
echo "Opus 128k sonvale-cli ${t_ours}s  opusenc ${t_ref}s  ratio $(ratio "$t_ours" "$t_ref")  bytes $(stat -c %s "$work/o1/song.opus") / $(stat -c %s "$work/o2/song.opus")"

echo "== batch of 8 files (30 s each) to MP3 =="
mkdir -p "$work/batch"
make_wav 30 "$work/batch/t1.wav"
for i in 2 3 4 5 6 7 8; do cp "$work/batch/t1.wav" "$work/batch/t$i.wav"; done
t1=$(best_of 2 bash -c "rm -rf '$work/b1'; '$cli' convert --format mp3 --jobs 1 --out '$work/b1' '$work'/batch/*.wav")
t2=$(best_of 2 bash -c "rm -rf '$work/b2'; '$cli' convert --format mp3 --jobs 2 --out '$work/b2' '$work'/batch/*.wav")
cmp <(cd "$work/b1" && md5sum *) <(cd "$work/b2" && md5sum *) && same=identical || same=DIFFERENT
echo "--jobs 1 ${t1}s  --jobs 2 ${t2}s  speed-up $(ratio "$t1" "$t2")x  outputs $same"
# CPU share shows whether two cores were used at all (a busy machine hides the speed-up).
for j in 1 2; do
    rm -rf "$work/bc"
    /usr/bin/time -f "--jobs $j: %e s wall, %U s user, %P CPU" "$cli" convert --format mp3 --jobs $j --out "$work/bc" "$work"/batch/*.wav 2>&1 >/dev/null | tail -1
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"

echo "== peak memory, WAV to MP3 =="
make_wav 60 "$work/one.wav"
make_wav 1800 "$work/thirty.wav"
for f in one thirty; do
    kb=$(/usr/bin/time -f %M "$cli" convert --format mp3 --jobs 1 --out "$work/m" "$work/$f.wav" 2>&1 >/dev/null | tail -1)
    echo "$f: peak RSS ${kb} KiB"
done

echo "== bytes written with tags and a cover (ReplayGain album) =="
# A 3-minute FLAC, untagged and tagged with a 250 KB cover; the bytes the
# process writes into the output folder (strace), against the file's size.
# Tags go in with the audio: the excess stays near the tag's size at most.
ffmpeg -v error -y -i "$work/song.wav" -c:a flac "$work/plain.flac"
ffmpeg -v error -y -f rawvideo -pix_fmt gray -s 600x600 -i <(head -c 360000 /dev/urandom) -frames:v 1 -q:v 1 \
    "$work/cover.jpg"
ffmpeg -v error -y -i "$work/plain.flac" -i "$work/cover.jpg" -map 0 -map 1 -c copy -disposition:v attached_pic \
    -metadata title=晴天 -metadata artist=周杰伦 -metadata album=叶惠美 -metadata track=3 "$work/tagged.flac"
written() { # output folder, command... -> bytes written under the folder
    local out=$1
    shift
    strace -f -qq -e trace=write,pwrite64,writev -e signal=none -y -o "$work/strace.log" "$@" >/dev/null 2>&1
    grep "<$out/" "$work/strace.log" | sed -n 's/.*= \([0-9]*\)$/\1/p' | awk '{s += $1} END {print s + 0}'
}
printf '%-5s %-7s %12s %12s %9s\n' form source written size excess
for f in mp3 ogg wma aac ape wav; do
    extra=()
    [[ $f == aac ]] && extra=(--aac-container m4a)
    for src in plain tagged; do
        rm -rf "$work/w"
        mkdir -p "$work/w"
        n=$(written "$work/w" "$cli" convert --format "$f" "${extra[@]}" --replaygain album --jobs 1 --out "$work/w" \
            "$work/$src.flac")
        size=$(stat -c %s "$work"/w/*)
        printf '%-5s %-7s %12d %12d %9d\n' "$f" "$src" "$n" "$size" $((n - size))
    done
done

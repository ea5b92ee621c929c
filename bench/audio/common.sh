# Helpers the audio benchmarks share: the test signal and wall-clock timing.
# A signal encoders cannot coast on: two tones plus pink noise, stereo.
make_wav() { # seconds path
    ffmpeg -v error -y -f lavfi -i "sine=f=440:d=$1" -f lavfi -i "anoisesrc=c=pink:a=0.1:d=$1" \
        -f lavfi -i "sine=f=660:d=$1" \
        -filter_complex "[0][1]amix=inputs=2[l];[2][1]amix=inputs=2[r];[l][r]amerge=inputs=2" \
        -ar 44100 -ac 2 -c:a pcm_s16le "$2"
}

seconds() { # command... -> wall seconds
    local t0 t1
    t0=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    t1=$(date +%s.%N)
    echo "$t1 - $t0" | bc -l
}

best_of() { # n command... -> best wall seconds of n runs
    local n=$1 best="" t
    shift
    for _ in $(seq "$n"); do
        t=$(seconds "$@")
        if [[ -z $best ]] || (($(echo "$t < $best" | bc -l))); then best=$t; fi
    done
    printf '%.3f' "$best"
}

ratio() { printf '%.2f' "$(echo "$1 / $2" | bc -l)"; }

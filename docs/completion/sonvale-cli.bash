# bash completion for sonvale-cli                              -*- shell-script -*-
# Works with or without the bash-completion package.

_sonvale_cli() {
    local cur prev cmd i
    cur="${COMP_WORDS[COMP_CWORD]}"
    prev="${COMP_WORDS[COMP_CWORD-1]}"
    COMPREPLY=()

    local commands="convert diet rip record verify offset-find info drives formats cddb-query"
    cmd=""
    for ((i = 1; i < COMP_CWORD; i++)); do
        case "${COMP_WORDS[i]}" in
            --lang) ((i++)) ;; # its value is no command
            -*) ;;
            *) cmd="${COMP_WORDS[i]}"; break ;;
        esac
    done
    if [[ -z $cmd ]]; then
        if [[ $prev == --lang ]]; then
            COMPREPLY=($(compgen -W "auto zh_CN en" -- "$cur"))
        else
            COMPREPLY=($(compgen -W "$commands --help --version --lang" -- "$cur"))
        fi
        return
    fi

    local formats="wav mp3 ogg wma aac ape acm ac3 amr vox ima flac opus"
    local format_opts="--rate --channels --bitrate --vbr --quality --vbr-method --vbr-quality --abr
        --mp3-preset --channel-mode --lowpass --highpass --ath --emphasis --no-vbr-header --enforce-min
        --crc --diff-blocks --no-reservoir --no-short-blocks --strict-iso --aac-type --aac-container
        --wma-profile --amr-mode --acm --ape-level --vox-rate --flac-level --flac-bits --flac-verify
        --opus-bitrate --opus-mode --opus-application"
    local library_opts="-r --recursive --keep-tree --no-keep-tree --skip-existing --name --from --shard --json"
    local cddb_opts="--server --user --host --client --client-version --timeout --match --drive --image"
    local names_opts="--sources --release --musicbrainz-server --coverart-server --cover-size --no-cover
        --no-cover-file"

    # values of the option before the cursor
    case "$prev" in
        -f | --format)
            COMPREPLY=($(compgen -W "$formats" -- "$cur")); return ;;
        --to)
            COMPREPLY=($(compgen -W "keep mp3wma-mp3 mp3wma-wma mp3 wma ogg aac opus" -- "$cur")); return ;;
        -m | --method)
            COMPREPLY=($(compgen -W "1 2 3 4" -- "$cur")); return ;;
        --replaygain)
            COMPREPLY=($(compgen -W "off track album" -- "$cur")); return ;;
        --lang)
            COMPREPLY=($(compgen -W "auto zh_CN en" -- "$cur")); return ;;
        --id3v2)
            COMPREPLY=($(compgen -W "3 4" -- "$cur")); return ;;
        --vbr-method)
            COMPREPLY=($(compgen -W "none default old new mtrh abr" -- "$cur")); return ;;
        --channel-mode)
            COMPREPLY=($(compgen -W "stereo joint forced-joint dual" -- "$cur")); return ;;
        --aac-type)
            COMPREPLY=($(compgen -W "main lc ssr ltp" -- "$cur")); return ;;
        --aac-container)
            COMPREPLY=($(compgen -W "adts m4a" -- "$cur")); return ;;
        --ape-level)
            COMPREPLY=($(compgen -W "1000 2000 3000 4000" -- "$cur")); return ;;
        --flac-level)
            COMPREPLY=($(compgen -W "0 1 2 3 4 5 6 7 8" -- "$cur")); return ;;
        --flac-bits)
            COMPREPLY=($(compgen -W "16 24 source" -- "$cur")); return ;;
        --opus-mode)
            COMPREPLY=($(compgen -W "vbr cvbr cbr" -- "$cur")); return ;;
        --opus-application)
            COMPREPLY=($(compgen -W "audio voip" -- "$cur")); return ;;
        --sources)
            COMPREPLY=($(compgen -W "musicbrainz,cddb cddb,musicbrainz musicbrainz cddb" -- "$cur")); return ;;
        --cover-size)
            COMPREPLY=($(compgen -W "250 500 1200 0" -- "$cur")); return ;;
        -o | --out)
            COMPREPLY=($(compgen -d -- "$cur")); return ;;
        --from | --image)
            COMPREPLY=($(compgen -f -- "$cur")); return ;;
        -d | --device)
            COMPREPLY=($(compgen -W "$(sonvale-cli record --list-devices 2>/dev/null | cut -f1)" -- "$cur")); return ;;
        -j | --jobs | --shard | --name | --rate | --channels | --bitrate | --vbr | --quality | --vbr-quality | \
            --abr | --mp3-preset | --lowpass | --highpass | --ath | --emphasis | --wma-profile | --amr-mode | \
            --acm | --vox-rate | --opus-bitrate | --tracks | --artist | --album | --genre | --server | --user | --host | \
            --client | --client-version | --timeout | --match | --drive | --release | --musicbrainz-server | \
            --coverart-server | --seconds | --max-seconds | --stop-silence | --split-silence | --start-level | --title)
            return ;; # a value of the user's own
    esac

    local opts=""
    case "$cmd" in
        convert) opts="-f --format -o --out -j --jobs --id3v2 --replaygain $library_opts $format_opts" ;;
        diet) opts="--to -m --method -o --out -j --jobs --id3v2 --replaygain -n --dry-run $library_opts" ;;
        rip) opts="--tracks -f --format --cddb --lookup --musicbrainz --artist --album --genre -o --out --replaygain --id3v2 --name
            --skip-existing --json --offset --overread --test-and-copy --accuraterip-server --no-accuraterip
            --log --no-log --cue --no-cue --m3u --no-m3u --htoa --one-file $cddb_opts $names_opts $format_opts" ;;
        record) opts="--list-devices -d --device -f --format -o --out --seconds --split-silence --stop-silence
            --start-level --max-seconds --title --replaygain $format_opts" ;;
        verify) opts="--accuraterip-server --timeout --json" ;;
        offset-find) opts="--drive --image --range --accuraterip-server --timeout" ;;
        cddb-query) opts="lookup $cddb_opts $names_opts" ;;
        info) opts="--vox-rate --json" ;;
        drives) opts="--json" ;;
        formats) opts="" ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "--help --lang $opts" -- "$cur"))
    elif [[ $cmd == convert || $cmd == diet || $cmd == info || $cmd == verify ]]; then
        COMPREPLY=($(compgen -f -- "$cur"))
    fi
} &&
    complete -o filenames -o bashdefault -F _sonvale_cli sonvale-cli

#!/usr/bin/env bash
# The manual page renders without a warning and names every command and option
# the program's --help names; the bash completion loads in a plain bash,
# completes commands, options and their values, and offers every option too;
# the zsh completion parses; the options every command takes (--lang) are
# documented and completed before and after the command.
# Usage: man_and_completion_test.sh BIN_DIR DOCS_DIR
set -euo pipefail
cli="$1/sonvale-cli"
docs="$2"
page="$docs/sonvale-cli.1"
fail() { echo "FAIL: $*" >&2; exit 1; }

# renders cleanly with every warning on
warnings="$(groff -man -ww -z "$page" 2>&1)" || fail "groff: $warnings"
[[ -z $warnings ]] || fail "groff warns: $warnings"
warnings="$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)" || fail "man: $warnings"
[[ -z $warnings ]] || fail "man warns: $warnings"
text="$(sed 's/\\-/-/g' "$page")"

commands="$("$cli" --help | sed -n 's/^  \([a-z][a-z-]*\) .*/\1/p')"
[[ -n $commands ]] || fail "no commands in sonvale-cli --help"
source "$docs/completion/sonvale-cli.bash"
complete_words() { # WORD... : what TAB offers after them
    COMP_WORDS=(sonvale-cli "$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _sonvale_cli
    printf '%s\n' "${COMPREPLY[@]}"
}
[[ "$(complete_words con)" == convert ]] || fail "con<TAB> gives '$(complete_words con)'"
[[ "$(complete_words convert --sh)" == --shard ]] || fail "convert --sh<TAB>"
[[ "$(complete_words diet --to mp3w)" == $'mp3wma-mp3\nmp3wma-wma' ]] || fail "diet --to mp3w<TAB>"
[[ "$(complete_words rip -f o)" == $'ogg\nopus' ]] || fail "rip -f o<TAB>"

# the options every command takes, as the program's own --help names them
general="$("$cli" --help | sed -n '/^Commands:/,/^$/!p' | grep -o -- '--[a-z][a-z-]*' | sort -u)"
[[ -n $general ]] || fail "no general options in sonvale-cli --help"
for opt in $general; do
    grep -q -- "$opt\b" <<<"$text" || fail "the manual does not name $opt"
    grep -qx -- "$opt" <<<"$(complete_words -)" || fail "bash does not offer $opt before a command"
    grep -q -- "$opt\b" "$docs/completion/_sonvale-cli" || fail "zsh does not offer $opt"
done
[[ "$(complete_words --lang z)" == zh_CN ]] || fail "--lang z<TAB> gives '$(complete_words --lang z)'"
[[ "$(complete_words --lang en convert --sh)" == --shard ]] || fail "--lang en convert --sh<TAB>"
[[ "$(complete_words diet --lang e)" == en ]] || fail "diet --lang e<TAB>"

for cmd in $commands; do
    grep -q "^\.SS \"$cmd\( \|\"\)" <<<"$text" || fail "the manual has no section for $cmd"
    grep -qw -- "$cmd" <<<"$(complete_words "${cmd:0:3}")" || fail "bash does not complete $cmd"
    grep -q "'$cmd:" "$docs/completion/_sonvale-cli" || fail "zsh does not list $cmd"
    offered="$(complete_words "$cmd" -)"
    grep -qx -- --lang <<<"$offered" || fail "bash does not offer $cmd --lang"
    # the command's own options: those of its usage lines and of lines that begin with one
    # (other lines may name another command's)
    own="$("$cli" "$cmd" --help | awk 'NR == 1, /^$/ { print; next } /^ *-/ { print }')"
    for opt in $(grep -o -- '--[a-z0-9][a-z0-9-]*' <<<"$own" | sort -u); do
        grep -q -- "$opt\b" <<<"$text" || fail "the manual does not name $cmd $opt"
        grep -qx -- "$opt" <<<"$offered" || fail "bash does not offer $cmd $opt"
        grep -q -- "$opt\b" "$docs/completion/_sonvale-cli" || fail "zsh does not offer $opt"
    done
done
zsh -n "$docs/completion/_sonvale-cli" || fail "zsh cannot parse _sonvale-cli"
echo "ok: $(wc -w <<<"$commands") commands"

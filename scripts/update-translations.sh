#!/usr/bin/env bash
# Brings the catalogs in translations/ up to date with the sources, keeping every translation
# already made. New texts come in unfinished; texts gone from the sources are dropped.
#   update-translations.sh [NAME...]          update these catalogs (default: all)
#   update-translations.sh --check [NAME...]  change nothing; list every text without a
#                                             translation and fail when there is one
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
lupdate="${LUPDATE:-/usr/lib/qt6/bin/lupdate}"
check=0
if [[ "${1:-}" == --check ]]; then
  check=1
  shift
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
checked=()
# tr() takes its context from the class's full name (sonvale::frmTitle): lupdate learns the
# namespace only from the headers a source includes, so it is told where they lie.
includes=()
while read -r dir; do includes+=(-I "$dir"); done < <(cd "$root" &&
  find app components controls uilib assets tools -type d -name include | sort)
while read -r name dirs; do
  [[ -z "$name" || "$name" == \#* ]] && continue
  if (($#)) && [[ " $* " != *" $name "* ]]; then continue; fi
  (cd "$root" && find $dirs \( -name '*.cpp' -o -name '*.h' \) \
    -not -path '*/tests/*' -not -path '*/fuzz/*' -not -path '*/tools/*' | sort) >"$work/$name.lst"
  shopt -s nullglob
  catalogs=("$root"/translations/"$name"_*.ts)
  shopt -u nullglob
  ((${#catalogs[@]})) || catalogs=("$root/translations/${name}_en.ts")
  for ts in "${catalogs[@]}"; do
    lang="$(basename "$ts" .ts)"
    lang="${lang#"${name}"_}"
    target="$ts"
    if ((check)); then
      target="$work/$(basename "$ts")"
      [[ -f "$ts" ]] && cp "$ts" "$target"
    fi
    (cd "$root" && "$lupdate" -silent -no-obsolete -locations none -source-language zh_CN \
      -target-language "$lang" "${includes[@]}" "@$work/$name.lst" -ts "$target")
    checked+=("$target")
  done
done <"$root/translations/catalogs.txt"
if ((check)); then
  python3 "$root/scripts/check-translations.py" "${checked[@]}"
fi

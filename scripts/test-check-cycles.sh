#!/usr/bin/env bash
# The cycle check itself: it passes on two folders that include one way and
# fails, naming both, once one includes back.
set -euo pipefail
check=$(dirname "$0")/check-cycles.py
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/a/include/sonvale/a" "$tree/a/src" "$tree/b/include/sonvale/b" "$tree/b/src"
echo '#pragma once' >"$tree/a/include/sonvale/a/A.h"
echo '#pragma once' >"$tree/b/include/sonvale/b/B.h"
echo '#include "sonvale/a/A.h"' >"$tree/b/src/B.cpp"
# a test of a may include b: tests are not a folder's code
mkdir -p "$tree/a/tests" && echo '#include "sonvale/b/B.h"' >"$tree/a/tests/t.cpp"
python3 "$check" "$tree" >/dev/null || { echo "one-way includes were taken for a cycle"; exit 1; }
echo '#include <sonvale/b/B.h>' >"$tree/a/src/A.cpp"
if out=$(python3 "$check" "$tree"); then
    echo "a planted cycle passed"
    exit 1
fi
grep -q "a, b" <<<"$out" || { echo "the cycle's folders are not named: $out"; exit 1; }
echo "planted cycle caught"

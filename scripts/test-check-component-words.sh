#!/usr/bin/env bash
# The words check itself: comments and tests may quote Chinese, a literal in
# a component's source may not.
set -euo pipefail
check=$(dirname "$0")/check-component-words.py
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/components/a/src" "$tree/components/a/tests"
cat >"$tree/components/a/src/A.cpp" <<'CPP'
// says "文件不存在" through its code
Message m{MessageCode::FileMissing, {path}}; // "文件不存在: %1"
CPP
echo 'EXPECT_EQ(Text(m), "文件不存在: a");' >"$tree/components/a/tests/t.cpp"
python3 "$check" "$tree" >/dev/null || { echo "comments or tests were taken for words"; exit 1; }
echo 'throw Error(QStringLiteral("无法打开 %1").arg(path));' >>"$tree/components/a/src/A.cpp"
if out=$(python3 "$check" "$tree"); then
    echo "a planted literal passed"
    exit 1
fi
grep -q "A.cpp:3" <<<"$out" || { echo "the literal's place is not named: $out"; exit 1; }
echo "planted literal caught"

#!/usr/bin/env bash
# The navigation window as a screen reader meets it: on a real X server with the accessibility
# bus, its four tool buttons are push buttons named by their tools, and pressing one switches
# to that tool's window. Usage: atspi_test.sh PROGRAM_FOLDER
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
program="$1/SonvaleMain"
runtime="$(mktemp -d)" # a private lock and mailbox: other copies may be running
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export PROGRAM="$program" DRIVE="$here/atspi_drive.py"
# Debian's own python3: the accessibility bindings are its packages
exec timeout 120 dbus-run-session -- xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  "$PROGRAM" & pid=$!
  status=0
  /usr/bin/python3 "$DRIVE" \
    "window:Sonvale 5.0" \
    "buttons:Sonvale 5.0=CD抓轨(CD压缩器),全能音频转换,音乐减肥,全能录音机,关闭,最小化" \
    "press:Sonvale 5.0=全能音频转换" \
    "window:Sonvale 5.0 - 全能音频转换" \
    "gone:Sonvale 5.0" \
    "buttons:Sonvale 5.0 - 全能音频转换=返回主界面,退出,关闭" || status=$?
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  exit $status'

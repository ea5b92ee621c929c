#!/usr/bin/env bash
# Installs the build into a fresh prefix and uses the installed copy as a user of a desktop would:
# the desktop entry and icons validate, sonvale-cli converts with the installed program folder,
# "Open with" (SonvaleMain FILE) reaches the conversion window, a second start with a file hands it
# over and ends, and the settings land in the user's configuration folder because the installed
# program folder cannot be written. Usage: install_test.sh BUILD_DIR
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$(cd "$1" && pwd)"
work="$(mktemp -d)"
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
chmod 755 "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }
folder="$prefix/lib/sonvale"

# the layout: one program folder, the two programs linked into bin/
for f in SonvaleMain sonvale-cli WAVStream.dll lib/mconv.dll lib/c1.dll ASPI/wnaspi32.dll plugins/TarvoWaveDataWriter.so \
         libLucentButton.so libTarvoSlider.so libBrelkit.so; do
  [[ -e "$folder/$f" ]] || fail "$folder/$f is not installed"
done
for p in SonvaleMain sonvale-cli; do
  [[ -L "$prefix/bin/$p" && "$(readlink -f "$prefix/bin/$p")" == "$(readlink -f "$folder/$p")" ]] ||
    fail "$prefix/bin/$p does not lead to the program folder"
done
[[ ! -e "$folder/General.ini" && ! -e "$folder/cdrip.ini" ]] || fail "settings were installed"
for f in share/man/man1/sonvale-cli.1 share/bash-completion/completions/sonvale-cli \
         share/zsh/site-functions/_sonvale-cli share/doc/sonvale/many-machines.md; do
  [[ -f "$prefix/$f" ]] || fail "$prefix/$f is not installed"
done

# the desktop entry and its icon
entry="$prefix/share/applications/org.sonvale.Sonvale.desktop"
desktop-file-validate "$entry" || fail "desktop-file-validate rejects $entry"
grep -qx 'Exec=SonvaleMain %F' "$entry" || fail "Exec line"
mime="$(sed -n 's/^MimeType=//p' "$entry")"
for t in audio/mpeg audio/x-wav audio/x-ms-wma audio/x-ape video/x-msvideo application/x-cue; do
  [[ ";$mime" == *";$t;"* ]] || fail "MimeType lacks $t"
done
icon="$(sed -n 's/^Icon=//p' "$entry")"
for size in 16 48 256; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/$icon.png"
  python3 - "$png" "$size" <<'PY' || fail "icon $png"
import struct, sys
data = open(sys.argv[1], "rb").read(32)
assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
w, h = struct.unpack(">II", data[16:24])
assert (w, h) == (int(sys.argv[2]),) * 2, f"{w}x{h}"
PY
done

# an installed copy belongs to root and cannot be written by its users: run it as one of them
chmod -R a-w "$prefix"
home="$work/home" runtime="$work/run"
mkdir -p "$home" "$work/in" "$work/out"
mkdir -m 700 "$runtime"
sox -n -r 44100 -c 2 -b 16 "$work/in/tone.wav" synth 1 sine 440
as_user=()
if [[ $(id -u) -eq 0 ]]; then
  chown nobody: "$home" "$runtime" "$work/out"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
fi
cp "$here/atspi_drive.py" "$work/" # readable by that user wherever the source tree is
run() {
  "${as_user[@]}" env -i PATH="$prefix/bin:/usr/bin:/bin" HOME="$home" XDG_RUNTIME_DIR="$runtime" LANG=C.UTF-8 \
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 DRIVE="$work/atspi_drive.py" TONE="$work/in/tone.wav" "$@"
}

# the command-line tools with the installed program folder (WMA profiles from WAVStream.dll)
run sonvale-cli formats >"$work/formats.txt" || fail "sonvale-cli formats"
grep -qi wma "$work/formats.txt" || fail "no WMA profiles listed"
run sonvale-cli convert --format mp3 --out "$work/out" "$work/in/tone.wav" || fail "sonvale-cli convert"
duration="$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$work/out/tone.mp3")"
python3 -c "import sys; sys.exit(0 if abs(float('$duration') - 1.0) < 0.1 else 1)" || fail "mp3 lasts $duration s"

# the window program: "Open with" goes to the conversion window; a second start with a file hands
# it over and ends with 0; "退出" saves the output folder into the configuration folder
run timeout 120 dbus-run-session -- xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  SonvaleMain "$TONE" & first=$!
  /usr/bin/python3 "$DRIVE" "window:Sonvale 5.0 - 全能音频转换" || { kill $first; exit 1; }
  timeout 20 SonvaleMain "$TONE"; second=$?
  echo "second start ended with $second"
  /usr/bin/python3 "$DRIVE" "window:Sonvale 5.0 - 全能音频转换" "press:Sonvale 5.0 - 全能音频转换=退出" "ended" || { kill $first; exit 1; }
  wait $first; echo "first copy ended with $?"
  exit $second' || fail "the installed SonvaleMain"
ini="$home/.config/Sonvale/General.ini"
[[ -f "$ini" ]] || fail "no $ini"
grep -q '^OutPutPath=' "$ini" || fail "OutPutPath not saved in $ini"
[[ ! -e "$folder/General.ini" ]] || fail "settings written into the program folder"
echo "installed copy: $(cat "$ini" | tr '\n' ' ')"

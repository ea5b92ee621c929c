#!/usr/bin/env bash
# Sets up the machine, builds and runs every test. SONVALE_SANITIZE=1 builds
# with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup-deps.sh"
args=()
if [[ "${SONVALE_SANITIZE:-0}" == 1 ]]; then
  export SONVALE_BUILD_DIR="${SONVALE_BUILD_DIR:-$root/build-asan}"
  args+=(-DSONVALE_SANITIZE=ON)
  export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
fi
bash "$root/scripts/build.sh" "${args[@]}"
build="${SONVALE_BUILD_DIR:-$root/build}"
export QT_QPA_PLATFORM=offscreen
# The suite's texts are the Chinese ones; tests of a translation ask for it themselves.
export LANG=C.UTF-8
unset LC_ALL LC_MESSAGES LANGUAGE
cd "$build"
ctest --output-on-failure -j "$(nproc)" --timeout 600

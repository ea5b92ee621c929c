#!/usr/bin/env bash
# Sets up the machine, builds and starts Sonvale.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup-deps.sh"
bash "$root/scripts/build.sh"
bin="${SONVALE_BUILD_DIR:-$root/build}/bin"
if [[ -x "$bin/SonvaleMain" ]]; then
  exec "$bin/SonvaleMain" "$@"
fi
exec "$bin/sonvale-cli" --help

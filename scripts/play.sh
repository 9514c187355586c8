#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game. Options go to the game (see --help).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/setup.sh"
"$here/scripts/build.sh"
exec "${SPACE4_BUILD_DIR:-$here/build}/space4" "$@"

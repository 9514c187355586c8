#!/usr/bin/env bash
# Installs what the game needs and is missing, builds the game alone (no tests, benchmarks or
# tools), and starts it. Options go to the game (see --help).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/setup.sh" --game
SPACE4_TARGETS=space4 "$here/scripts/build.sh"
exec "${SPACE4_BUILD_DIR:-$here/build}/space4" "$@"

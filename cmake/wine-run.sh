#!/usr/bin/env bash
# wine-run.sh PROGRAM.exe ARGS...: runs a Windows program under Wine, in the Wine folder the
# Windows build keeps for its tests (SPACE4_WINEPREFIX, made on first use), with Wine's own
# diagnostics off so that standard error holds only the program's.
set -euo pipefail
export WINEPREFIX="${SPACE4_WINEPREFIX:-$(cd "$(dirname "$0")/.." && pwd)/build-windows/wine}"
export WINEDEBUG="${WINEDEBUG:--all}"
# No menu entries, file associations or Mono and Gecko installers for a scratch prefix.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-winemenubuilder.exe,mscoree,mshtml=}"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  wine wineboot --init >/dev/null 2>&1
  wineserver --wait
fi
exec wine "$@"

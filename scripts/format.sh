#!/usr/bin/env bash
# Formats the C++ sources that git tracks with clang-format and the tree's .clang-format.
#   scripts/format.sh           rewrites every file that is not in the format
#   scripts/format.sh --check   changes nothing; names each file that is not, and exits with 1
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
command -v clang-format >/dev/null || { echo "format.sh: clang-format is not installed (apt-get install clang-format)" >&2; exit 1; }
mode=(-i)
case "${1:-}" in
  --check) mode=(--dry-run --Werror) ;;
  "") ;;
  *) echo "usage: scripts/format.sh [--check]" >&2; exit 2 ;;
esac
cd "$here"
git ls-files -z -- '*.cpp' '*.h' | xargs -0 -r -P "${SPACE4_JOBS:-$(nproc)}" -n 16 clang-format --style=file "${mode[@]}"

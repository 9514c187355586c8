#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build, the same tests built
# with AddressSanitizer and UndefinedBehaviorSanitizer (scripts/sanitize.sh), and a short run of
# every fuzz target (scripts/fuzz.sh; skipped, with a message, where clang and libFuzzer are not
# installed), and the browser build's tests in headless Chromium (scripts/web.sh test; skipped,
# with a message, where emscripten, Chromium or the npm packages cannot be had).
#
# SPACE4_SANITIZE_TESTS=0 leaves the sanitizer build out; SPACE4_FUZZ_SECONDS sets how long each
# fuzz target runs (default 20; 0 leaves them out); SPACE4_WEB_TESTS=0 leaves the browser out.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/setup.sh"
"$here/scripts/build.sh"
jobs="$(nproc 2>/dev/null || echo 2)"
ctest --test-dir "${SPACE4_BUILD_DIR:-$here/build}" --output-on-failure -j"$jobs"
if [ "${SPACE4_SANITIZE_TESTS:-1}" != 0 ]; then
  "$here/scripts/sanitize.sh"
fi
if [ "${SPACE4_WEB_TESTS:-1}" != 0 ]; then
  "$here/scripts/web.sh" test
fi
fuzz_seconds="${SPACE4_FUZZ_SECONDS:-20}"
if [ "$fuzz_seconds" != 0 ]; then
  "$here/scripts/fuzz.sh" --time "$fuzz_seconds"
fi

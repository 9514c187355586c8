#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build, the same tests built
# with AddressSanitizer and UndefinedBehaviorSanitizer (scripts/sanitize.sh), and a short run of
# every fuzz target (scripts/fuzz.sh; skipped, with a message, where clang and libFuzzer are not
# installed), the browser build's tests in headless Chromium (scripts/web.sh test; skipped, with
# a message, where emscripten, Chromium or the npm packages cannot be had), then the Debian
# package: built, unpacked, played headless and validated (scripts/package.sh --check; skipped,
# with a message, where its tools are missing).
#
# SPACE4_SANITIZE_TESTS=0 leaves the sanitizer build out; SPACE4_WEB_TESTS=0 leaves the browser
# out; SPACE4_FUZZ_SECONDS sets how long each fuzz target runs (default 20; 0 leaves them out);
# SPACE4_PACKAGE_TEST=0 leaves out the Debian package's build and check.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
# Each stage says how long it took.
stage() {
  local start=$SECONDS
  "$@"
  echo "test.sh: ${1##*/} took $((SECONDS - start)) s (load $(cut -d' ' -f1 /proc/loadavg))" >&2
}
"$here/scripts/setup.sh"
stage "$here/scripts/build.sh"
jobs="$(nproc 2>/dev/null || echo 2)"
stage ctest --test-dir "${SPACE4_BUILD_DIR:-$here/build}" --output-on-failure -j"$jobs"
if [ "${SPACE4_SANITIZE_TESTS:-1}" != 0 ]; then
  stage "$here/scripts/sanitize.sh"
fi
if [ "${SPACE4_WEB_TESTS:-1}" != 0 ]; then
  stage "$here/scripts/web.sh" test
fi
fuzz_seconds="${SPACE4_FUZZ_SECONDS:-20}"
if [ "$fuzz_seconds" != 0 ]; then
  stage "$here/scripts/fuzz.sh" --time "$fuzz_seconds"
fi
if [ "${SPACE4_PACKAGE_TEST:-1}" != 0 ]; then
  stage "$here/scripts/package.sh" --check >/dev/null
fi

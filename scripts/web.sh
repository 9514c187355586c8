#!/usr/bin/env bash
# The browser build.
#   scripts/web.sh build   native data first (build/), then the page into build-web/site/
#   scripts/web.sh serve   serves build-web/site/ on 127.0.0.1 and prints the address
#   scripts/web.sh test    the browser tests: headless Chromium driven by puppeteer-core
#   scripts/web.sh measure download size, time to the title, CPU while waiting (after build)
#   scripts/web.sh floor   what the browser costs by itself: timers, a silent audio output
# SPACE4_WEB_PORT chooses the port (default 8640; 0 lets the system choose). SPACE4_DATA_READY=1
# says the native build (its program and data) is complete: it is used as it stands.
# SPACE4_BUILD_NICENESS=N compiles the page at that niceness; its tests run at the script's own.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
native="${SPACE4_BUILD_DIR:-$here/build}"
out="$here/build-web"
# Debian's emscripten finds Debian's acorn and terser here.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"

build() {
  command -v emcmake >/dev/null || { echo "web: emscripten is not installed (apt-get install emscripten)" >&2; exit 1; }
  if [ "${SPACE4_DATA_READY:-0}" != 1 ]; then
    cmake -S "$here" -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$native" --target space4 space4_data -j"${SPACE4_JOBS:-6}"
  fi
  emcmake cmake -S "$here/web" -B "$out" -DCMAKE_BUILD_TYPE=Release \
    -DSPACE4_WEB_DATA_DIR="$native/data" >/dev/null
  ${SPACE4_BUILD_NICENESS:+nice -n "$SPACE4_BUILD_NICENESS"} cmake --build "$out" -j"${SPACE4_JOBS:-6}"
  echo "web: built $out/site/space4.html"
}

serve() {
  [ -f "$out/site/space4.html" ] || { echo "web: nothing built yet; run scripts/web.sh build" >&2; exit 1; }
  exec node "$here/web/tests/serve.mjs" "$out/site" "${SPACE4_WEB_PORT:-8640}"
}

case "${1:-}" in
  build) build ;;
  serve) serve ;;
  test)
    command -v emcmake >/dev/null || { echo "web tests: SKIPPED: emscripten is not installed" >&2; exit 0; }
    build
    exec "$here/web/tests/run.sh" "$out/site" "$native" ;;
  measure)
    (cd "$here/web" && [ -d node_modules/puppeteer-core ] || npm ci --no-audit --no-fund)
    exec node "$here/web/bench/measure.mjs" "$out/site" "${SPACE4_MEASURE_SECONDS:-10}" ;;
  floor)
    (cd "$here/web" && [ -d node_modules/puppeteer-core ] || npm ci --no-audit --no-fund)
    exec node "$here/web/bench/floor.mjs" "$out/site" "${SPACE4_MEASURE_SECONDS:-10}" ;;
  *) echo "usage: scripts/web.sh build|serve|test|measure|floor" >&2; exit 2 ;;
esac

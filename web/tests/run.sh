#!/usr/bin/env bash
# The browser tests: headless Chromium, driven by puppeteer-core (pinned in web/package-lock.json),
# against the built page. Skipped, and said so, where Chromium or npm is missing or the packages
# cannot be installed.
#   web/tests/run.sh SITE_FOLDER NATIVE_BUILD_FOLDER
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
site="$1"; native="$2"
skip() { echo "web tests: SKIPPED: $*" >&2; exit 0; }
command -v node >/dev/null || skip "node is not installed"
command -v npm >/dev/null || skip "npm is not installed"
chromium="${SPACE4_CHROMIUM:-$(command -v chromium || true)}"
[ -n "$chromium" ] || skip "chromium is not installed"
if ! (cd "$here" && [ -d node_modules/puppeteer-core ] || npm ci --no-audit --no-fund >&2); then
  skip "npm could not install puppeteer-core and pngjs from the registry"
fi
export SPACE4_WEB_SITE="$site" SPACE4_NATIVE="$native/space4" SPACE4_CHROMIUM="$chromium"
exec node --test --test-concurrency=1 "$here"/tests/*.test.mjs

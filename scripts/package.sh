#!/usr/bin/env bash
# Builds the Debian source and binary packages of the game (debian/ holds their recipe) into
# build/package/ (or $SPACE4_BUILD_DIR-package) and checks both with lintian, pedantic: any tag
# that debian/ does not override with a written reason fails the build.
#
#   scripts/package.sh            the .deb's path is the last line printed
#   scripts/package.sh --check    and then unpack it into a scratch root, run the package's own
#                                 test (debian/tests/play-headless: the introduction and a save)
#                                 against the unpacked program, and validate its desktop entry,
#                                 metainfo and manual page
#
# SPACE4_AUTOPKGTEST=1 with --check also runs debian/tests under autopkgtest with the null
# virtualisation server, which installs the package on this machine (as root) and removes it after.
#
# The package is built from a copy of the source tree (the tracked files and the new ones that
# git does not ignore), since dpkg-buildpackage writes its results beside its source folder.
# Needs dpkg-dev, debhelper and lintian; --check also desktop-file-utils and appstream
# (scripts/setup.sh installs them all). Without them the script says so and exits 0;
# SPACE4_PACKAGE_REQUIRED=1 makes that an error.
#
# With --check and SPACE4_DATA_READY=1 (scripts/test.sh sets it after the normal build), the
# normal build's data and icons, drawn from this same source, go into the package instead of
# being drawn a second time; everything else is built as Debian's tools build it.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
check=0
case "${1:-}" in
  --check) check=1 ;;
  "") ;;
  *) echo "package.sh: unknown option $1" >&2; exit 2 ;;
esac

tools=(dpkg-buildpackage dh lintian dpkg-deb)
[ "$check" = 1 ] && tools+=(desktop-file-validate appstreamcli man)
for t in "${tools[@]}"; do
  if ! command -v "$t" >/dev/null 2>&1; then
    echo "package.sh: $t is not installed; the package is not built" >&2
    [ "${SPACE4_PACKAGE_REQUIRED:-0}" = 1 ] && exit 1
    exit 0
  fi
done
out="${SPACE4_BUILD_DIR:+$SPACE4_BUILD_DIR-package}"
out="${out:-$here/build/package}"
jobs="${SPACE4_JOBS:-$(nproc 2>/dev/null || echo 2)}"

rm -rf "$out"
mkdir -p "$out/space4"
if git -C "$here" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$here" && git ls-files -z --cached --others --exclude-standard |
     while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
     tar --null -T - -cf -) | tar -xf - -C "$out/space4"
else
  tar -C "$here" --exclude='./build*' -cf - . | tar -xf - -C "$out/space4"
fi

reuse=()
main_data="${SPACE4_BUILD_DIR:-$here/build}/data"
if [ "$check" = 1 ] && [ "${SPACE4_DATA_READY:-0}" = 1 ] && [ -f "$main_data/space.fnt" ]; then
  reuse=(SPACE4_PREBUILT_DATA="$(cd "$main_data" && pwd -P)")
fi
echo "package: building (log: $out/build.log)" >&2
if ! (cd "$out/space4" && env "${reuse[@]}" DEB_BUILD_OPTIONS="nocheck parallel=$jobs" \
        dpkg-buildpackage -us -uc) >"$out/build.log" 2>&1; then
  tail -30 "$out/build.log" >&2
  echo "package: dpkg-buildpackage failed" >&2
  exit 1
fi
deb="$(ls "$out"/space4_*.deb)"

changes="$(ls "$out"/space4_*.changes)"

# lintian, pedantic, on the source and the binary package: every tag it shows (errors, warnings,
# informational, pedantic and experimental ones) fails, unless debian/ overrides it with a reason.
lintian --pedantic --display-info --display-experimental --color never "$changes" \
  >"$out/lintian.txt" 2>&1 || true
if grep -Eq '^[EWIPX]: ' "$out/lintian.txt"; then
  cat "$out/lintian.txt" >&2
  echo "package: lintian shows tags that debian/ gives no reason for" >&2
  exit 1
fi
if [ "$check" = 1 ]; then
  root="$out/root"
  dpkg-deb -x "$deb" "$root"
  # The package's own test, on the unpacked program, away from any installed copy: its data
  # must be found from its own folder, and nothing else may stand in for it.
  run="$out/run"
  mkdir -p "$run"
  if ! SPACE4_PROGRAM="$root/usr/games/space4" AUTOPKGTEST_TMP="$run" \
         sh "$here/debian/tests/play-headless" >&2; then
    echo "package: the unpacked program failed its test" >&2
    exit 1
  fi
  desktop-file-validate "$root"/usr/share/applications/*.desktop
  appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml >&2
  appstreamcli validate-tree --no-net "$root" >&2
  warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$root/usr/share/man/man6/space4.6.gz" 2>&1 >/dev/null)"
  if [ -n "$warnings" ]; then
    echo "$warnings" >&2
    echo "package: the manual page has warnings" >&2
    exit 1
  fi
  if [ "${SPACE4_AUTOPKGTEST:-0}" = 1 ]; then
    autopkgtest --output-dir "$out/autopkgtest" "$deb" "$out/space4" -- null >&2
    dpkg --purge space4 >/dev/null
  fi
  echo "package: the unpacked program played and saved; desktop entry, metainfo and manual page valid" >&2
fi
echo "$deb"

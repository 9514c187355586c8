#!/usr/bin/env bash
# The Windows program's tests, run under Wine by ctest in the Windows build (cmake/Windows.cmake
# registers one test for each case below). cases.sh CASE [ARGS...]
#
# The environment names the programs: S4_EXE (space4.exe), S4_WINE (the emulator that runs it),
# S4_NATIVE (the Linux build's space4), S4_NATIVE_BUILD (its build folder, for its test
# programs), S4_DATA (the data folder) and S4_SCRATCH (a folder for the cases' files).
set -euo pipefail
case_name="$1"; shift
scratch="$S4_SCRATCH/$case_name"
rm -rf "$scratch"
mkdir -p "$scratch"
cd "$scratch"

fail() { echo "FAILED: $*" >&2; exit 1; }
# A path of the build machine as the Windows program names it: Wine's drive Z: is the root.
win() { local p="$1"; printf 'Z:%s' "${p//\//\\}"; }
linux() { "$S4_NATIVE" --headless --data "$S4_DATA" "$@"; }
windows() { "$S4_WINE" "$S4_EXE" --headless --data "$(win "$S4_DATA")" "$@"; }

# Runs the same game on both builds: out/linux and out/windows each get the trace, state,
# screenshot and sound of a run with the key script in keys.txt, on a drive C: of their own,
# copied from drive-start when it is there.
both() {  # ARGS...
  local side
  for side in linux windows; do
    mkdir -p "out/$side"
    rm -rf "drive-$side"
    if [ -d drive-start ]; then cp -a drive-start "drive-$side"; else mkdir "drive-$side"; fi
  done
  linux --drive-c "$PWD/drive-linux" --keys-file keys.txt --trace out/linux/trace.txt --state out/linux/state.txt \
    --screenshot out/linux/shot.png --audio-out out/linux/sound.wav "$@" || echo "status $?" >out/linux/status
  windows --drive-c "$(win "$PWD/drive-windows")" --keys-file "$(win "$PWD/keys.txt")" \
    --trace "$(win "$PWD/out/windows/trace.txt")" --state "$(win "$PWD/out/windows/state.txt")" \
    --screenshot "$(win "$PWD/out/windows/shot.png")" --audio-out "$(win "$PWD/out/windows/sound.wav")" "$@" \
    || echo "status $?" >out/windows/status
}

# Every output of the two runs the same, byte for byte.
same() {
  local f
  for f in trace.txt state.txt shot.png sound.wav status; do
    [ -e "out/linux/$f" ] || [ -e "out/windows/$f" ] || continue
    cmp "out/linux/$f" "out/windows/$f" || {
      diff <(head -c 100000 "out/linux/$f") <(head -c 100000 "out/windows/$f") | head -n 20 >&2 || true
      fail "$f differs between Linux and Windows"
    }
  done
}

expect_line() {  # FILE TEXT: a line of FILE holds TEXT
  grep -qF -- "$2" "$1" || fail "$1 has no line with: $2"
}

# The rows of the table: a seed and a key script; the last is a whole game won.
same_as_linux() {
  local row="$1" seed keys
  shift
  case "$row" in
    title) seed=1 keys='<wait 60>' ;;
    map) seed=7 keys='<space*4> <right*20>' ;;
    view) seed=7 keys='<space*4> <right*20> <space> <wait 100>' ;;
    encounter) seed=6 keys='<space*4> <right*150>' ;;
    quit) seed=7 keys='<space*4> <esc> y' ;;
    nosound) seed=7 keys='<space*4> <down*30> <esc> y'; set -- --nosound ;;
    save-load) seed=7 keys='<space*4> <right*5> 2 y <wait 5> <space> <left*9> 1 y <wait 5> <space> <down*2>' ;;
    win) seed=1
      # The winning game the Linux build's autopilot plays (its test keeps the keys it typed).
      TMPDIR="$PWD" "$S4_NATIVE_BUILD/test_wingame" --gtest_brief=1 >wingame.log 2>&1 || { cat wingame.log >&2; fail "the autopilot's game"; }
      keys="$(cat "$(sed -n 's/^winning key script: [0-9]* keys, //p' wingame.log)")" ;;
    *) fail "no such row: $row" ;;
  esac
  printf '%s\n' "$keys" >keys.txt
  both --seed "$seed" "$@"
  same
  case "$row" in
    win) [ "$(tail -n1 out/windows/trace.txt)" = "end win" ] || fail "the game was not won" ;;
    save-load)
      expect_line out/windows/trace.txt 'GAME SAVED.'
      cmp drive-linux/vellicor/kestrium/save.gam drive-windows/vellicor/kestrium/save.gam \
        || fail "the saved games differ" ;;
  esac
}

# A game saved by the Windows program and loaded by it in a later run, and by the Linux one.
save_round_trip() {
  mkdir -p drive
  windows --seed 7 --drive-c "$(win "$PWD/drive")" --keys '<space*4> <right*12> <down*3> 2 y <wait 5> <space> <esc> y' \
    --state "$(win "$PWD/saved.txt")"
  [ -f drive/vellicor/kestrium/save.gam ] || fail "no save.gam"
  cp -a drive drive-copy
  windows --seed 9 --drive-c "$(win "$PWD/drive")" --keys '<space*4> 1 y <wait 5> <space> <esc> y' \
    --state "$(win "$PWD/loaded-windows.txt")"
  linux --seed 9 --drive-c "$PWD/drive-copy" --keys '<space*4> 1 y <wait 5> <space> <esc> y' --state loaded-linux.txt
  cmp loaded-windows.txt loaded-linux.txt || fail "Linux loads another game from the same save.gam"
  local field
  for field in shipX shipY fuel food; do
    grep -q "^$field=$(sed -n "s/^$field=//p" saved.txt)\$" loaded-windows.txt || fail "$field was not restored"
  done
}

# A save that cannot be done: the message on both builds is the same, and the saved game, where
# there is one, is left as it was.
save_fails() {
  local why="$1" message
  mkdir -p drive-start
  local keys='<space*4> <right*3> 2 y <wait 5> <space> <esc> y'
  # A saved game to begin with.
  linux --seed 7 --drive-c "$PWD/drive-start" --keys "$keys" >/dev/null
  local game=drive-start/vellicor/kestrium/save.gam
  case "$why" in
    read-only)
      message='SAVE FAILED: C:\\VELLICOR\\KESTRIUM\\SAVE.GAM IS WRITE-PROTECTED.'
      chmod a-w "$game" ;;  # what Wine shows as the read-only attribute
    directory-in-the-way)
      message='SAVE FAILED: C:\\VELLICOR\\KESTRIUM\\SAVE.GAM IS A DIRECTORY.'
      rm "$game"; mkdir "$game" ;;
    file-in-the-way)
      message='SAVE FAILED: C:\\VELLICOR IS A FILE, NOT A DIRECTORY.'
      rm -r drive-start/vellicor; echo not a folder >drive-start/vellicor ;;
    link-out-of-drive)
      message='SAVE FAILED: C:\\VELLICOR\\KESTRIUM\\SAVE.GAM LEADS OUTSIDE DRIVE C:.'
      mkdir outside
      rm -r drive-start/vellicor/kestrium; ln -s "$PWD/outside" drive-start/vellicor/kestrium ;;
    *) fail "no such case: $why" ;;
  esac
  printf '%s\n' "$keys" >keys.txt
  both --seed 7 --nosound
  same
  expect_line out/windows/trace.txt "$message"
  case "$why" in
    read-only) cmp drive-start/vellicor/kestrium/save.gam drive-windows/vellicor/kestrium/save.gam || fail "the read-only save.gam changed" ;;
    link-out-of-drive) [ -z "$(ls -A outside)" ] || fail "a file was written outside drive C:" ;;
  esac
}

# The user's folders in a profile named with letters outside ASCII, given to the system's known
# folders (Wine reads them from the registry, as Windows does).
user_name='Zoë 山田'
user_folder() { printf '%s' "$SPACE4_WINEPREFIX/drive_c/users/$user_name"; }
use_unicode_profile() {
  export LC_ALL=C.UTF-8  # Wine takes its command line and the registry's text in the locale's code
  local key='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders'
  local name folder
  for name in AppData 'Local AppData' 'My Pictures'; do
    case "$name" in
      AppData) folder='AppData\Roaming' ;;
      'Local AppData') folder='AppData\Local' ;;
      'My Pictures') folder='Pictures' ;;
    esac
    "$S4_WINE" reg add "$key" /v "$name" /t REG_SZ /d "C:\\users\\$user_name\\$folder" /f >/dev/null
  done
  mkdir -p "$(user_folder)/Pictures"
}

# The program unpacked into a folder of that profile finds its data beside itself, keeps drive C:
# in the profile's local application data, and writes to a path of the command line.
unicode_folders() {
  use_unicode_profile
  local here
  here="$(user_folder)/Spiele/space4"
  rm -rf "$here" "$(user_folder)/AppData/Local/space4"
  mkdir -p "$here"
  cp "$S4_EXE" "$here/space4.exe"
  cp -r "$S4_DATA" "$here/data"
  "$S4_WINE" "$here/space4.exe" --headless --seed 7 --keys '<space*4> <right*4> 2 y <wait 5> <space>' \
    --trace "C:\\users\\$user_name\\Spiele\\Spur.txt"
  [ -f "$(user_folder)/AppData/Local/space4/drive_c/vellicor/kestrium/save.gam" ] || fail "no saved game in the profile"
  expect_line "$(user_folder)/Spiele/Spur.txt" 'GAME SAVED.'
}

# The window on a private X server: the title is shown, and the screenshot F12 writes into the
# profile's Pictures folder equals the headless one, byte for byte. The window also writes the
# settings file into the profile's roaming application data, and reads it at the next start.
# A private X server for the case, gone when the case ends with whatever runs on it.
start_display() {
  command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "SKIPPED: Xvfb and xdotool are needed"; exit 77; }
  exec 3>display
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >xvfb.log 2>&1 &
  xvfb=$! game=""
  exec 3>&-
  trap 'kill ${game:-} ${xvfb:-} 2>/dev/null || true' EXIT
  until [ -s display ]; do kill -0 $xvfb 2>/dev/null || fail "Xvfb did not start: $(cat xvfb.log)"; sleep 0.1; done
  export DISPLAY=":$(cat display)"
}

window() {
  start_display
  use_unicode_profile
  local pictures settings
  pictures="$(user_folder)/Pictures"
  settings="$(user_folder)/AppData/Roaming/space4/space4.ini"
  rm -f "$pictures"/space4-*.png "$settings"
  linux --drive-c "$PWD/drive-linux" --nosound --keys '<wait 1>' --screenshot title.png >/dev/null
  start_window() {
    "$S4_WINE" "$S4_EXE" --nosound --data "$(win "$S4_DATA")" --drive-c "$(win "$PWD/drive-windows")" "$@" \
      >window.out 2>window.err &
    game=$!
  }
  start_window
  # Until the program ends or the deadline (a failsafe on a machine that is very slow) passes,
  # F12 is pressed again whenever the window is there: the first pictures may be the burst of
  # lines still being drawn.
  local deadline=$((SECONDS + 240)) shot=""
  while [ -z "$shot" ]; do
    kill -0 $game 2>/dev/null || fail "the window program ended: $(cat window.err)"
    [ $SECONDS -lt $deadline ] || fail "no screenshot equal to the headless title within 240 s"
    local id
    id="$(timeout 10 xdotool search --name '^space4' 2>/dev/null | head -n1 || true)"
    if [ -n "$id" ]; then
      # No window manager gives the focus: it is set, and the key typed, without waiting on it.
      timeout 10 xdotool windowfocus "$id" key F12 2>/dev/null || true
    fi
    sleep 1
    for f in "$pictures"/space4-*.png; do
      [ -f "$f" ] && cmp -s "$f" title.png && shot="$f"
    done
  done
  grep -q "screenshot saved as C:\\\\users\\\\$user_name\\\\Pictures\\\\space4-" window.err \
    || fail "standard error does not name the screenshot: $(cat window.err)"
  # F11 fills the screen, Alt+Enter gives the window back.
  expect_geometry() {  # KEY WxH: the key pressed once, then the window watched until it is WxH
    local size="" until=$((SECONDS + 60))
    id="$(timeout 10 xdotool search --name '^space4' 2>/dev/null | head -n1 || true)"
    timeout 10 xdotool windowfocus "$id" key "$1"
    while [ "$size" != "$2" ]; do
      [ $SECONDS -lt $until ] || fail "after $1 the window is $size, not $2"
      sleep 0.2
      id="$(timeout 10 xdotool search --name '^space4' 2>/dev/null | head -n1 || true)"
      size="$(timeout 10 xdotool getwindowgeometry "$id" 2>/dev/null | sed -n 's/^ *Geometry: //p')"
    done
  }
  expect_geometry F11 1024x768
  expect_geometry alt+Return 640x480
  kill $game; wait $game 2>/dev/null || true
  [ -f "$settings" ] || fail "no settings file in the profile"
  # A setting that cannot be taken: the window refuses to start, naming the file.
  echo 'volume = 500' >>"$settings"
  start_window
  wait $game && fail "a volume of 500 in $settings was taken" || true
  grep -q 'volume' window.err || fail "the settings file was not read: $(cat window.err)"
  rm "$settings"
}

# The zip as a player gets it: unpacked, the program finds its data beside itself and needs no
# DLL but the system's own.
package() {
  [ -f "$S4_ZIP" ] || fail "no $S4_ZIP (scripts/windows.sh build makes it)"
  unzip -q "$S4_ZIP"
  local top
  top="$(basename "$S4_ZIP" .zip)"
  local f
  for f in space4.exe README.txt LICENSE.txt THIRD-PARTY.txt data/space.fnt data/icons/space4.png; do
    [ -f "$top/$f" ] || fail "the zip has no $f"
  done
  # The properties Explorer shows, from the version resource (UTF-16 strings).
  strings -el "$top/space4.exe" | grep -qx 'space4, a space adventure' || fail "no version resource"
  local dll
  for dll in $(x86_64-w64-mingw32-objdump -p "$top/space4.exe" | sed -n 's/^\s*DLL Name: //p'); do
    case "${dll,,}" in
      kernel32.dll|user32.dll|gdi32.dll|advapi32.dll|shell32.dll|ole32.dll|oleaut32.dll|imm32.dll|version.dll|\
      winmm.dll|setupapi.dll|msvcrt.dll) ;;
      *) fail "space4.exe needs $dll, which Windows does not have" ;;
    esac
  done
  printf '%s\n' '<space*4> <right*20> <space>' >keys.txt
  linux --seed 3 --drive-c "$PWD/drive-linux" --keys-file keys.txt --trace linux.txt
  "$S4_WINE" "$top/space4.exe" --headless --seed 3 --drive-c "$(win "$PWD/drive-windows")" \
    --keys-file "$(win "$PWD/keys.txt")" --trace "$(win "$PWD/windows.txt")"
  cmp linux.txt windows.txt || fail "the unpacked program plays another game"
}

# Started as from Explorer (Wine's start gives it no standard handles) without its data, the
# program says why in a message box and ends with status 1 once it is closed. Wine's trace of the
# message box's text stands witness for what the box shows.
message_box() {
  start_display
  mkdir alone
  cp "$S4_EXE" alone/space4.exe
  : >empty.ini  # not the profile's settings, which another case may be changing
  WINEDEBUG=+msgbox "$S4_WINE" start /wait /unix "$PWD/alone/space4.exe" --config "$(win "$PWD/empty.ini")" \
    </dev/null >box.out 2>box.err &
  game=$!
  local deadline=$((SECONDS + 240))
  until grep -aq 'MSGBOX_OnInit' box.err; do
    kill -0 $game 2>/dev/null || fail "the program ended without a message box: $(tail -n 5 box.err)"
    [ $SECONDS -lt $deadline ] || fail "no message box within 240 s"
    sleep 0.2
  done
  grep -a 'MSGBOX_OnInit' box.err | grep -q 'no game data (space.fnt) found; looked in:' \
    || fail "the message box says: $(grep -a MSGBOX_OnInit box.err)"
  local id=""
  until [ -n "$id" ]; do
    id="$(timeout 10 xdotool search --name '^space4$' 2>/dev/null | head -n1 || true)"
    sleep 0.2
  done
  timeout 10 xdotool windowfocus "$id" key Return
  local status=0
  wait $game || status=$?
  game=""
  [ "$status" = 1 ] || fail "the program ended with status $status, not 1"
}

case "$case_name" in
  same.*) same_as_linux "${case_name#same.}" ;;
  message-box) message_box ;;
  package) package ;;
  window) window ;;
  unicode-folders) unicode_folders ;;
  save-round-trip) save_round_trip ;;
  save-fails.*) save_fails "${case_name#save-fails.}" ;;
  *) fail "no such case: $case_name" ;;
esac
echo "ok: $case_name"

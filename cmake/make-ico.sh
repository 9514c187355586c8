#!/usr/bin/env bash
# make-ico.sh OUT.ico PICTURE.png...: an icon file holding the PNG pictures as they stand (the
# form Windows has read since Vista), largest last. Each entry: width and height (0 for 256),
# no palette, one plane, 32 bits, the picture's length and where it starts.
set -euo pipefail
out="$1"; shift
le16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8 & 255)))"; }
le32() { le16 $(($1 & 65535)); le16 $(($1 >> 16 & 65535)); }
dimension() {  # the PNG's width, from its header
  local w
  w=$(od -An -tu1 -j16 -N4 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }')
  echo $((w >= 256 ? 0 : w))
}
{
  le16 0; le16 1; le16 $#
  offset=$((6 + 16 * $#))
  for png in "$@"; do
    size=$(stat -c %s "$png")
    d=$(dimension "$png")
    printf "\\x$(printf %02x "$d")\\x$(printf %02x "$d")\\x00\\x00"
    le16 1; le16 32; le32 "$size"; le32 "$offset"
    offset=$((offset + size))
  done
  cat "$@"
} >"$out.part"
mv "$out.part" "$out"

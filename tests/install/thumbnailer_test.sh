#!/usr/bin/env bash
# The installed thumbnailer as a file manager uses it: the MIME database
# built from the installed XML knows an .rgb file by its name, the
# thumbnailer entry names that type, and its Exec line, with the file
# manager's %s %i %o filled in, writes a PNG of the asked size.
source "$(dirname "$0")/common.sh"
tree="$ROOT/usr"
entry="$tree/share/thumbnailers/retroview.thumbnailer"

command -v update-mime-database >/dev/null || fail "update-mime-database is missing (scripts/install-deps.sh --tests installs shared-mime-info)"
mime="$SCRATCH/mime"
rm -rf "$mime" && mkdir -p "$mime/packages"
cp "$tree/share/mime/packages/retroview.xml" "$mime/packages/"
update-mime-database "$mime" 2>"$SCRATCH/mime.err" || fail "update-mime-database refuses the XML: $(cat "$SCRATCH/mime.err")"
grep -qxF '60:image/x-retroview-rgb:*.rgb' "$mime/globs2" || fail "the MIME database does not know *.rgb as image/x-retroview-rgb"

value() { sed -n "s/^$1=//p" "$entry"; }
expect_same "the thumbnailer's MimeType" "image/x-retroview-rgb;" "$(value MimeType)"
expect_same "the thumbnailer's TryExec" "retroview-thumbnail" "$(value TryExec)"

# A 300x120 RGB file: left half red, right half blue. At size 128 the
# longer side becomes 128 and the other round(120 * 128 / 300) = 51; the
# area average keeps each half's flat colour away from the middle.
picture="$SCRATCH/wide file.rgb"
{
  printf '\x2c\x01\x78\x00'
  row=$( (for ((x = 0; x < 150; ++x)); do printf '\xff\x00\x00'; done; for ((x = 0; x < 150; ++x)); do printf '\x00\x00\xff'; done) | od -An -v -tx1 | tr -d ' \n')
  for ((y = 0; y < 120; ++y)); do printf '%s' "$row"; done | xxd -r -p
} >"$picture"
thumbnail="$SCRATCH/thumbnail.png"
rm -f "$thumbnail"
read -r -a exec_line <<<"$(value Exec)"
command=()
for word in "${exec_line[@]}"; do
  case "$word" in
    %s) command+=(128) ;;
    %i) command+=("$picture") ;;
    %o) command+=("$thumbnail") ;;
    *) command+=("$word") ;;
  esac
done
PATH="$tree/bin:$PATH" "${command[@]}" || fail "the thumbnailer's Exec line failed: ${command[*]}"
pngtopnm "$thumbnail" >"$SCRATCH/thumbnail.ppm" || fail "the thumbnail is not a PNG"
expect_same "the thumbnail's size" "128 51" "$(sed -n 2p "$SCRATCH/thumbnail.ppm")"
pixel() { pnmcut -left "$1" -top "$2" -width 1 -height 1 "$SCRATCH/thumbnail.ppm" | pnmtoplainpnm | tail -1 | xargs; }
expect_same "a pixel of the left half" "255 0 0" "$(pixel 10 25)"
expect_same "a pixel of the right half" "0 0 255" "$(pixel 110 25)"
echo "thumbnailer: ok"

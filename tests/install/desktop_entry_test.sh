#!/usr/bin/env bash
# The installed desktop entry: valid, in the menu, opening every picture
# pictures (or none) in the studio, with an icon that is installed too.
source "$(dirname "$0")/common.sh"
tree="$ROOT/usr"
entry="$tree/share/applications/retroview.desktop"

command -v desktop-file-validate >/dev/null || fail "desktop-file-validate is missing (scripts/install-deps.sh --tests installs it)"
report=$(desktop-file-validate "$entry" 2>&1)
expect_same "desktop-file-validate" "" "$report"
value() { sed -n "s/^$1=//p" "$entry"; }
# The menu shows it, and it opens the studio, with the files given or none.
expect_same "Exec" "retroview --studio %F" "$(value Exec)"
expect_same "NoDisplay" "" "$(value NoDisplay)"
# Every format the viewer reads opens from "Open with".
for type in image/png image/jpeg image/gif image/bmp image/tiff image/webp image/heic image/avif image/x-ilbm \
  image/x-portable-pixmap image/x-retroview-rgb; do
  [[ ";$(value MimeType)" == *";$type;"* ]] || fail "the desktop entry does not open $type"
done
expect_same "Terminal" "false" "$(value Terminal)"
icon=$(value Icon)
[[ -f "$tree/share/icons/hicolor/scalable/apps/$icon.svg" ]] || fail "the icon $icon is not installed"
grep -q '<svg ' "$tree/share/icons/hicolor/scalable/apps/$icon.svg" || fail "the icon is not an SVG picture"
echo "desktop entry: ok"

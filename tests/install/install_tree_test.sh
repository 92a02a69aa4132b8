#!/usr/bin/env bash
# The tree `cmake --install` makes with DESTDIR, and its programs run from
# there: the version, the converter's help, and an installed sample drawn
# headless by the command line and by the dialogue. Leaves the tree in ROOT
# for the tests of the manual pages, the completion and the desktop entry.
source "$(dirname "$0")/common.sh"

rm -rf "$ROOT"
DESTDIR="$ROOT" cmake --install "$BUILD_DIR" --prefix /usr >"$SCRATCH/install.log"
tree="$ROOT/usr"

expect_same "installed files" "$(expected_install_files)" "$(files_under "$tree")"
for file in $(files_under "$tree"); do
  mode=$(stat -c %a "$tree/$file")
  # Shared libraries as Debian installs them: readable, not executable.
  case $file in
    bin/*) want=755 ;;
    *) want=644 ;;
  esac
  [[ $mode == "$want" ]] || fail "$file has mode $mode, not $want"
done
for sample in "$BUILD_DIR"/samples/*.rgb; do
  cmp -s "$sample" "$tree/share/retroview/samples/${sample##*/}" || fail "installed ${sample##*/} differs from the build's"
done

expect_same "retroview --version" "retroview $VERSION" "$("$tree/bin/retroview" --version)"
expect_same "rgbconv --version" "rgbconv (retroview) $VERSION" "$("$tree/bin/rgbconv" --version)"
help=$("$tree/bin/rgbconv" --help)
[[ $help == "Usage: rgbconv "* ]] || fail "rgbconv --help does not start with its usage: $help"
# The help names the samples where this installation has them, and beside
# the binary in the build folder.
"$tree/bin/retroview" --help | grep -qxF "  $tree/share/retroview/samples" ||
  fail "retroview --help does not name $tree/share/retroview/samples"
"$BUILD_DIR/retroview" --help | grep -qxF "  $BUILD_DIR/samples" ||
  fail "the build's retroview --help does not name $BUILD_DIR/samples"

# The VGA stripes screen of the installed test card, drawn headless: the
# command line shows an RGB file as it is, as the dialogue shows it with key
# 6, so both give the same screenshot, a 640x480 PNG of 4-bit colour numbers.
sample="$tree/share/retroview/samples/card640.rgb"
rm -f "$SCRATCH"/line.png "$SCRATCH"/dialogue.png
stdout=$(RETROVIEW_DISPLAY=none RETROVIEW_SCREENSHOT="$SCRATCH/line.png" "$tree/bin/retroview" -m vga-stripes "$sample")
expect_same "command line's standard output" "" "$stdout"
ihdr=$(od -An -tu1 -j16 -N10 "$SCRATCH/line.png" | tr -s ' ')
expect_same "screenshot's width, height, bit depth and colour type" " 0 0 2 128 0 0 1 224 4 3" "$ihdr"
# The dialogue keeps 65 characters of the name: it is typed from the folder.
(cd "${sample%/*}" && printf '%s\n6\n' "${sample##*/}" |
  RETROVIEW_DISPLAY=none RETROVIEW_SCREENSHOT="$SCRATCH/dialogue.png" "$tree/bin/retroview" >"$SCRATCH/dialogue.out")
cmp -s "$SCRATCH/line.png" "$SCRATCH/dialogue.png" || fail "the command line and the dialogue drew the installed sample differently"

# Another prefix: the manual page and the help follow it.
rm -rf "$SCRATCH/other"
DESTDIR="$SCRATCH/other" cmake --install "$BUILD_DIR" --prefix /opt/retro >/dev/null
gzip -dc "$SCRATCH/other/opt/retro/share/man/man1/retroview.1.gz" | grep -qF '/opt/retro/share/retroview/samples' ||
  fail "the manual page installed under /opt/retro does not name /opt/retro/share/retroview/samples"
"$SCRATCH/other/opt/retro/bin/retroview" --help | grep -qxF "  $SCRATCH/other/opt/retro/share/retroview/samples" ||
  fail "retroview installed under /opt/retro does not name its samples"
echo "install tree: ok"

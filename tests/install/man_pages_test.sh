#!/usr/bin/env bash
# The installed manual pages: formatted without a warning by man and by groff,
# every option of each program's --help and every setting the viewer reads
# documented, and the dialogue's menu shown as the program writes it.
source "$(dirname "$0")/common.sh"
tree="$ROOT/usr"
# man-db's sandbox needs system calls that containers may refuse.
export MAN_DISABLE_SECCOMP=1 MANWIDTH=80

# The pages are installed compressed, as Debian asks: each is read from an
# uncompressed copy here.
mkdir -p "$SCRATCH/pages"
for page in retroview rgbconv retroview-thumbnail; do
  packed="$tree/share/man/man1/$page.1.gz"
  gzip -t "$packed" || fail "$page.1.gz is not gzip-compressed"
  file="$SCRATCH/pages/$page.1"
  gzip -dc "$packed" >"$file"
  warnings=$(man --warnings -E UTF-8 -l "$file" 2>&1 >/dev/null)
  expect_same "man --warnings on $page.1" "" "$warnings"
  warnings=$(groff -ww -z -man "$file" 2>&1)
  expect_same "groff -ww on $page.1" "" "$warnings"
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS '"EXIT STATUS"' EXAMPLES; do
    grep -qx "\.SH $section" "$file" || fail "$page.1 has no $section section"
  done
  # Every option has an entry of its own: the tag line after a .TP, with
  # roff's escaped hyphens and font changes undone.
  tags=$(awk 'tag { print; tag = 0 } /^\.TP/ { tag = 1 }' "$file" | sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g')
  while read -r option; do
    grep -qE -- "(^|[^a-z-])$option([^a-z-]|\$)" <<<"$tags" || fail "$page.1 has no entry for $option"
  done < <("$tree/bin/$page" --help | options_in_help)
done

page="$SCRATCH/pages/retroview.1"
for section in DIALOGUE '"WINDOW KEYS"' ENVIRONMENT FILES; do
  grep -qx "\.SH $section" "$page" || fail "retroview.1 has no $section section"
done
# Every setting: those the viewer's code reads by name, and the one that
# enlarges screenshots.
settings=$(
  {
    grep -rhoE '"RETROVIEW_[A-Z_]+"' "$SOURCE_DIR/pc" "$SOURCE_DIR/control" | tr -d '"'
    echo RETROVIEW_SCREENSHOT_SCALE
  } | sort -u
)
for setting in $settings; do
  grep -qx "\.B $setting" "$page" || fail "retroview.1 has no entry for $setting"
done
grep -qx "\.I /usr/share/retroview/samples" "$page" || fail "retroview.1 does not name /usr/share/retroview/samples"

# The menu as the dialogue writes it (from the prompt's line end to "Nr.: ")
# and as the page shows it, indentation and trailing blanks aside.
menu=$(printf '%s\n1\n' "$SCRATCH/no-such-file" | RETROVIEW_DISPLAY=none "$tree/bin/retroview" | sed -n '/^Bitte/,/^Nr\.:/p' | sed 's/ *$//')
shown=$(groff -man -Tutf8 "$page" 2>/dev/null | col -bx | sed -n '/^ *Bitte/,/^ *Nr\.:/p' | sed -e 's/^ *//' -e 's/ *$//')
[[ -n $menu ]] || fail "the dialogue wrote no menu"
expect_same "the menu in retroview.1" "$menu" "$shown"
echo "man pages: ok"

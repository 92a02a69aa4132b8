#!/usr/bin/env bash
# The installed bash completion: options, their values, and picture files
# and folders where a picture goes, for both programs; every option of each
# --help is offered.
source "$(dirname "$0")/common.sh"
tree="$ROOT/usr"
completions="$tree/share/bash-completion/completions"
cmp -s "$completions/retroview" "$completions/rgbconv" || fail "the two completion files differ"

# complete COMMAND-LINE: what the completion offers for the last word of the
# line (a line ending in a blank completes an empty word), one a line, sorted.
# bash splits "--mode=e" at the "=" as it does when completing.
complete_line() {
  PATH="$tree/bin:$PATH" bash -c '
    source "$1"
    read -ra COMP_WORDS <<<"$2"
    [[ $2 == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    complete -p "${COMP_WORDS[0]}" >/dev/null || exit 1
    function=$(complete -p "${COMP_WORDS[0]}" | sed -E "s/.*-F ([^ ]+).*/\1/")
    "$function"
    printf "%s\n" "${COMPREPLY[@]}" | sort
  ' complete_line "$completions/${1%% *}" "$1"
}

lines() { printf '%s\n' "$@" | sort; }

cd "$SCRATCH"
rm -rf pictures && mkdir -p pictures/album && cd pictures
touch photo.png SCAN.JPG scene.jpeg shot.ppm grey.pgm screen.rgb notes.txt
expect_same "retroview --mo" "$(lines --mode --monitor)" "$(complete_line 'retroview --mo')"
expect_same "retroview -m v" "$(lines vga vga-stripes vga256 vga-text vga-text50)" "$(complete_line 'retroview -m v')"
expect_same "retroview --mode=ega" "$(lines ega ega-stripes ega320 ega640x200 ega-text)" "$(complete_line 'retroview --mode = ega')"
expect_same "retroview --adapter" "$(lines cga ega hercules none vga)" "$(complete_line 'retroview --adapter ')"
expect_same "retroview --monitor" "$(lines amber green white)" "$(complete_line 'retroview --monitor ')"
expect_same "retroview --scaling" "$(lines integer sharp)" "$(complete_line 'retroview --scaling ')"
expect_same "retroview --format" "$(lines ans bin gif pcx png vram xb)" "$(complete_line 'retroview --format ')"
expect_same "retroview --palette" "$(lines act gpl hex pal)" "$(complete_line 'retroview --palette ')"
pictures=$(lines SCAN.JPG album grey.pgm photo.png scene.jpeg screen.rgb shot.ppm)
expect_same "retroview's pictures" "$pictures" "$(complete_line 'retroview -m 3 ')"
expect_same "retroview's pictures after --" "$pictures" "$(complete_line 'retroview -- ')"
expect_same "retroview's options after --" "" "$(complete_line 'retroview -- --')"
expect_same "retroview -o" "$(lines SCAN.JPG album grey.pgm notes.txt photo.png scene.jpeg screen.rgb shot.ppm)" \
  "$(complete_line 'retroview -o ')"
expect_same "rgbconv --fit" "$(lines cga cga320 cgatext cgatext40 ega ega320 ega640x200 hercules svga vga vga256 vgatext)" \
  "$(complete_line 'rgbconv --fit ')"
expect_same "rgbconv --format" "$(lines png rgb)" "$(complete_line 'rgbconv --format ')"
expect_same "rgbconv's pictures" "$pictures" "$(complete_line 'rgbconv --fit vga ')"

for program in retroview rgbconv; do
  offered=$(complete_line "$program -")
  while read -r option; do
    grep -qxF -- "$option" <<<"$offered" || fail "$program's completion does not offer $option"
  done < <("$tree/bin/$program" --help | options_in_help)
done
echo "completion: ok"

#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing,
# so that a second run starts at once. `--tests` adds what the test suite uses,
# `--bench` the peers and photographs of the quality benchmark, `--web`
# emscripten, which builds the browser page (`--tests` brings it too).
set -euo pipefail

packages=(cmake g++ make pkg-config libpng-dev libsdl2-dev libjpeg62-turbo-dev libx11-dev libgif-dev libtiff-dev
  libwebp-dev libheif-dev liblcms2-dev zlib1g-dev xfonts-terminus console-setup-linux)
for group in "$@"; do
  case "$group" in
    --tests | --bench | --web) ;;
    *) echo "install-deps.sh: unknown group $group (--tests, --bench, --web)" >&2; exit 2 ;;
  esac
done
if [[ " $* " == *" --web "* || " $* " == *" --tests "* ]]; then
  packages+=(emscripten)
fi
if [[ " $* " == *" --tests "* ]]; then
  # The page's test drives a headless Chromium.
  packages+=(chromium)
  packages+=(libgtest-dev libbenchmark-dev xvfb xdotool x11-apps evilwm clang libclang-rt-14-dev clang-format-14 netpbm
    imagemagick webp)
  # The installation tests: man pages formatted with warnings (man-db brings
  # groff), the desktop entry validated, the package's dependencies found.
  packages+=(man-db desktop-file-utils dpkg-dev lintian)
  # The studio's lettering compared with the font as FreeType renders it.
  packages+=(libfreetype-dev)
  # The terminal pictures decoded by a sixel reader that is not ours, and
  # shown by a terminal that draws them (xterm as a VT340, under Xvfb).
  packages+=(libsixel-bin xterm)
  # The text modes' art forms read by a reader that is not ours.
  packages+=(ansilove)
  # A folder spread over jobs as the README shows it.
  packages+=(parallel)
fi
if [[ " $* " == *" --bench "* ]]; then
  # The quality benchmark's peers (chafa beside the text modes) and photographs.
  packages+=(pngquant imagemagick python3-skimage mate-backgrounds libjpeg-turbo-progs webp netpbm chafa)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
((${#missing[@]} == 0)) && exit 0

echo "Installing: ${missing[*]}" >&2
sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2

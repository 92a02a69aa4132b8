#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing,
# so that a second run starts at once. `--web` adds emscripten, which builds
# the browser page; `--tests` adds what the test suite uses (that too).
set -euo pipefail

packages=(cmake g++ make pkg-config libpng-dev libsdl2-dev libjpeg62-turbo-dev libx11-dev)
if [[ "${1:-}" == "--web" || "${1:-}" == "--tests" ]]; then
  packages+=(emscripten)
fi
if [[ "${1:-}" == "--tests" ]]; then
  # The page's test drives a headless Chromium.
  packages+=(chromium)
  packages+=(libgtest-dev libbenchmark-dev xvfb xdotool x11-apps evilwm clang libclang-rt-14-dev netpbm imagemagick)
  # The installation tests: man pages formatted with warnings (man-db brings
  # groff), the desktop entry validated, the package's dependencies found.
  packages+=(man-db desktop-file-utils dpkg-dev)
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

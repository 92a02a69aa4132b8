#!/usr/bin/env bash
# Builds the viewer (and the sample pictures) and starts it at this terminal:
# with pictures named, shows them in the window; without, the dialogue.
# The build shows its progress; the browser page is built only when asked
# for (README.md, "In a browser").
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
mkdir -p build
echo "run.sh: configuring the build in build/ ..." >&2
if ! cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >build/configure.log 2>&1; then
  cat build/configure.log >&2
  exit 1
fi
echo "run.sh: building (the first time takes a few minutes) ..." >&2
cmake --build build -j"$(nproc)" >&2
if (($# > 0)); then
  exec build/retroview "$@"
fi
echo "To try it, type build/samples/scene320.rgb at the prompt, then press 7 (VGA 320x200, 256 colours from the picture)." >&2
echo "To see your own photo in every mode: ./run.sh photo.jpg (then Tab in the window); more in README.md." >&2
exec build/retroview

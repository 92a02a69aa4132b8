#!/usr/bin/env bash
# Builds the viewer (and the sample pictures) and starts it at this terminal:
# with pictures named, shows them in the window; without, the dialogue.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" >/dev/null
if (($# > 0)); then
  exec build/retroview "$@"
fi
echo "To try it, type build/samples/scene320.rgb at the prompt, then press 7 (VGA 320x200, 256 colours from the picture)." >&2
echo "To see your own photo in every mode: ./run.sh photo.jpg (then Tab in the window); more in README.md." >&2
exec build/retroview

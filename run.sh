#!/usr/bin/env bash
# Builds the viewer (and the sample pictures) and starts it at this terminal.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" >/dev/null
echo "To try it, type build/samples/scene640.rgb at the prompt, then press 6 (VGA, 16 colours)." >&2
echo "More samples, and how to view your own photos: see README.md (build/rgbconv)." >&2
exec build/retroview

# Shared by the installation tests: strict mode, the folders the test is
# given, and small checks that say what differed.
#
# Environment: BUILD_DIR (the build folder), SOURCE_DIR (the checkout),
# SCRATCH (this test's own folder), VERSION (the project's version), ROOT (the
# staged install tree made by install_tree_test.sh, prefix /usr),
# WINDOW_MODULE (the window module's file name; empty when there is none),
# WEB_PAGE (not empty when the build makes the browser page).
set -euo pipefail
export LC_ALL=C.UTF-8
# The viewer's settings left in the shell that runs the tests reach no run
# that does not set them itself.
while read -r setting; do unset "$setting"; done < <(compgen -e RETROVIEW_)

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# expect_same WHAT EXPECTED ACTUAL: the two texts are equal, or the test fails
# with both shown as a diff.
expect_same() {
  if [[ "$2" != "$3" ]]; then
    echo "FAIL: $1 differs (- expected, + actual):" >&2
    diff <(printf '%s\n' "$2") <(printf '%s\n' "$3") >&2 || true
    exit 1
  fi
}

# The options a help text names: every word that starts with - or -- after a
# blank or at the start of a line, one a line, sorted.
options_in_help() {
  grep -oE -- '(^|[[:space:],])--?[a-z][a-z-]*' | sed -E 's/^[[:space:],]+//' | sort -u
}

# The file names under a tree, relative to it, sorted.
files_under() {
  (cd "$1" && find . \( -type f -o -type l \) -printf '%P\n' | sort)
}

# The files `cmake --install` is expected to put under the prefix.
expected_install_files() {
  {
    printf '%s\n' bin/retroview bin/rgbconv bin/retroview-thumbnail \
      share/thumbnailers/retroview.thumbnailer share/mime/packages/retroview.xml \
      share/man/man1/retroview.1.gz share/man/man1/rgbconv.1.gz share/man/man1/retroview-thumbnail.1.gz \
      share/doc/retroview/copyright share/doc/retroview/changelog.gz \
      share/bash-completion/completions/retroview share/bash-completion/completions/rgbconv \
      share/applications/retroview.desktop share/icons/hicolor/scalable/apps/retroview.svg
    local screen kind
    for screen in 640 320 ega cga herc; do
      for kind in card scene; do echo "share/retroview/samples/$kind$screen.rgb"; done
    done
    # The window module, once the build makes it.
    [[ -n ${WINDOW_MODULE:-} ]] && echo "libexec/retroview/$WINDOW_MODULE"
    # The browser page, where emscripten was there to build it.
    [[ -n ${WEB_PAGE:-} ]] &&
      printf 'share/retroview/web/%s\n' index.html page.css page.js worker.js retroview-core.js retroview-core.wasm serve.mjs
    true
  } | sort
}

mkdir -p "$SCRATCH"

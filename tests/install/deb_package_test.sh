#!/usr/bin/env bash
# The Debian package `cpack -G DEB` makes: its Debian name, its fields and
# dependencies, and its contents, which are the install tree's under /usr,
# owned by root and runnable once unpacked.
source "$(dirname "$0")/common.sh"

out="$SCRATCH/deb"
rm -rf "$out"
cpack -G DEB -B "$out" --config "$BUILD_DIR/CPackConfig.cmake" >"$SCRATCH/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$SCRATCH/cpack.log")"
arch=$(dpkg --print-architecture)
deb="$out/retroview_${VERSION}_$arch.deb"
[[ -f $deb ]] || fail "no $deb; cpack made: $(ls "$out")"

field() { dpkg-deb -f "$deb" "$1"; }
expect_same "Package" retroview "$(field Package)"
expect_same "Version" "$VERSION" "$(field Version)"
expect_same "Architecture" "$arch" "$(field Architecture)"
expect_same "Section" graphics "$(field Section)"
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@]+@[^\>]+\>$ ]] || fail "Maintainer is not a name and an address: $(field Maintainer)"
description=$(field Description)
[[ ${description%%$'\n'*} == "picture viewer in the look of the classic PC graphics adapters" ]] ||
  fail "the description's summary is: ${description%%$'\n'*}"
while IFS= read -r line; do
  ((${#line} <= 80)) || fail "a description line is longer than 80 characters: $line"
done <<<"$description"
# It names every format the viewer reads.
for format in PNG JPEG GIF BMP TIFF WebP HEIC AVIF PCX IFF PPM/PGM RGB; do
  [[ $description == *"$format"* ]] || fail "the description does not name $format"
done
# The packages of the libraries: those the binaries link, SDL and Xlib,
# which the window module links, and libheif and libtiff, opened when a
# picture of theirs is read; each named once. The font of the studio's
# lettering is recommended.
expect_same "Recommends" "xfonts-terminus" "$(field Recommends)"
depends=$(field Depends)
for package in libc6 libstdc++6 libpng16-16 libjpeg62-turbo liblcms2-2 libsdl2-2.0-0 libx11-6 libheif1 libtiff6; do
  [[ ", $depends," == *", $package "* || ", $depends," == *", $package,"* ]] ||
    fail "Depends does not name $package: $depends"
done
repeated=$(tr ',' '\n' <<<"$depends" | sed -E 's/^ *//; s/[ (].*//' | sort | uniq -d)
expect_same "packages named more than once in Depends" "" "$repeated"
dpkg-deb -I "$deb" md5sums >/dev/null || fail "the package has no md5sums"
# No configuration files and no maintainer scripts: nothing stays behind
# after a remove.
for part in conffiles preinst postinst prerm postrm; do
  dpkg-deb -I "$deb" "$part" >/dev/null 2>&1 && fail "the package has a $part"
done
true

# Contents: exactly the files of the install tree, under ./usr/, root's.
listing=$(dpkg-deb -c "$deb")
packaged=$(awk '$1 !~ /^d/ { sub("^\\./usr/", "", $6); print $6 }' <<<"$listing" | sort)
expect_same "the package's files" "$(expected_install_files)" "$packaged"
owners=$(awk '{ print $2 }' <<<"$listing" | sort -u)
expect_same "the owners in the package" "root/root" "$owners"

rm -rf "$out/unpacked"
dpkg-deb -x "$deb" "$out/unpacked"
expect_same "unpacked retroview --version" "retroview $VERSION" "$("$out/unpacked/usr/bin/retroview" --version)"
"$out/unpacked/usr/bin/rgbconv" --help >/dev/null || fail "unpacked rgbconv --help failed"

# Debian's package checker finds no error, where it is installed.
if command -v lintian >/dev/null; then
  report=$(lintian --fail-on error "$deb" 2>&1 | grep -v '^running with root privileges' || true)
  errors=$(grep '^E:' <<<"$report" || true)
  expect_same "lintian's errors" "" "$errors"
else
  echo "lintian is not installed: not run (scripts/install-deps.sh --tests installs it)"
fi

# Installed and removed in a dpkg database of its own (the system's is not
# touched): the files are there after the install, and after the remove the
# package is gone altogether, not left in state rc.
admin="$out/root"
rm -rf "$admin"
mkdir -p "$admin/var/lib/dpkg/info" "$admin/var/lib/dpkg/updates"
: >"$admin/var/lib/dpkg/status"
dpkg_here() { dpkg --root="$admin" --log=/dev/null --force-not-root --force-depends --force-script-chrootless "$@"; }
dpkg_here -i "$deb" >"$SCRATCH/dpkg.log" 2>&1 || fail "dpkg -i failed: $(cat "$SCRATCH/dpkg.log")"
[[ -x "$admin/usr/bin/retroview" ]] || fail "the install put no usr/bin/retroview"
[[ -f "$admin/usr/share/doc/retroview/copyright" ]] || fail "the install put no copyright file"
dpkg_here -r retroview >"$SCRATCH/dpkg.log" 2>&1 || fail "dpkg -r failed: $(cat "$SCRATCH/dpkg.log")"
state=$(dpkg-query --admindir="$admin/var/lib/dpkg" -W -f='${db:Status-Abbrev}' retroview 2>/dev/null || true)
[[ -z ${state// /} || $state == "un"* ]] || fail "after the remove the package is in state '$state', not gone"
left=$(cd "$admin" && find usr -type f 2>/dev/null || true)
expect_same "files left after the remove" "" "$left"
echo "deb package: ok"

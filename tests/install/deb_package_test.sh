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
# The packages of the libraries: those the binaries link, and SDL, which the
# window loads at run time.
depends=$(field Depends)
for package in libc6 libstdc++6 libpng16-16 libjpeg62-turbo libsdl2-2.0-0 libx11-6; do
  [[ ", $depends," == *", $package "* || ", $depends," == *", $package,"* ]] ||
    fail "Depends does not name $package: $depends"
done
dpkg-deb -I "$deb" md5sums >/dev/null || fail "the package has no md5sums"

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
echo "deb package: ok"

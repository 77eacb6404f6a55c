#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian source package and the package from it as a distribution
# does (dpkg-buildpackage, debian/rules, its own tests included), from a copy
# of the source that holds no build folder, and checks the result: Debian's
# own checks on the source and the package, the files in their places
# (the sound module in the multiarch folder, found from the program's own),
# the dependencies that no library brings, one version throughout, and no
# trace of the folder it was built in.
# usage: source_package_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[[ -n $version ]] || fail "no project version in $build"
logged=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
[[ "$logged" == "$version" ]] || fail "debian/changelog's latest entry is for $logged, the project is $version"

# The tracked files and the new ones not ignored, as a checkout would have
# them; without the history, the tree less its build folders.
tree="$work/ruvomp3-$version"
mkdir "$tree"
if git -C "$src" rev-parse --show-toplevel >/dev/null 2>&1; then
  (cd "$src" && git ls-files -co --exclude-standard -z | xargs -0 cp --parents -t "$tree")
else
  tar -C "$src" --exclude=./build --exclude='./build-*' --exclude='./obj-*' -cf - . | tar -C "$tree" -xf -
fi

(cd "$tree" && DEB_BUILD_OPTIONS="parallel=$(nproc)" dpkg-buildpackage -us -uc >"$work/build.log" 2>&1) ||
  { tail -n 60 "$work/build.log" >&2; fail "dpkg-buildpackage"; }
grep -q -E '^100% tests passed' "$work/build.log" || fail "the package build ran its tests and not all passed"

arch=$(dpkg --print-architecture)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
deb="$work/ruvomp3_${version}_${arch}.deb"
[[ -f "$deb" && -f "$work/ruvomp3_${version}.dsc" ]] || fail "no source package or package: $(ls "$work")"
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "package version"

expected_files=(
  usr/bin/ruvomp3
  "usr/lib/$multiarch/ruvomp3/ruvomp3-sound.so"
  usr/share/applications/org.example.ruvo.ruvomp3.desktop
  usr/share/doc/ruvomp3/changelog.gz
  usr/share/doc/ruvomp3/copyright
  usr/share/icons/hicolor/16x16/apps/ruvomp3.png
  usr/share/icons/hicolor/256x256/apps/ruvomp3.png
  usr/share/icons/hicolor/32x32/apps/ruvomp3.png
  usr/share/icons/hicolor/48x48/apps/ruvomp3.png
  usr/share/man/man1/ruvomp3.1.gz
  usr/share/metainfo/org.example.ruvo.ruvomp3.metainfo.xml
  usr/share/mime/packages/org.example.ruvo.ruvomp3.xml
)
packaged=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' | sort)
[[ "$packaged" == "$(printf '%s\n' "${expected_files[@]}" | sort)" ]] || fail "packaged files differ:"$'\n'"$packaged"
dpkg-deb -x "$deb" "$work/unpacked"
grep -c -a -F "../lib/$multiarch/ruvomp3/ruvomp3-sound.so" "$work/unpacked/usr/bin/ruvomp3" >/dev/null ||
  fail "the program does not look for its module in the multiarch folder"
# Built from any folder, the package is the same: no file in it names the
# folder it was built in.
! grep -r -l -a -F "$tree" "$work/unpacked" || fail "the files above name the build folder $tree"
cmp -s "$work/unpacked/usr/share/doc/ruvomp3/copyright" "$src/debian/copyright" || fail "copyright"
grep -q '^License: GPL-3+$' "$src/debian/copyright" || fail "licence in debian/copyright"
grep -q '<project_license>GPL-3.0-or-later</project_license>' \
  "$work/unpacked/usr/share/metainfo/org.example.ruvo.ruvomp3.metainfo.xml" || fail "licence in the metainfo"

depends=$(dpkg-deb -f "$deb" Depends)
for needed in timgm6mb-soundfont libsdl2-mixer-2.0-0 libqt6widgets6 libqt6dbus6 libsqlite3-0 qt6-qpa-plugins qt6-translations-l10n fonts-noto-cjk fonts-dejavu-core fonts-dejavu-extra; do
  [[ ",$depends," == *"$needed"* ]] || fail "package does not depend on $needed: $depends"
done
# The package CPack makes from the build names the same packages that no
# library brings.
cpack_depends=$(sed -n '/^set(CPACK_DEBIAN_PACKAGE_DEPENDS$/{n;s/^ *"\(.*\)")$/\1/p}' "$src/CMakeLists.txt" |
  tr ',' '\n' | tr -d ' ' | sed '/^$/d' | sort)
control_depends=$(sed -n '/^Package: ruvomp3$/,/^Description:/p' "$src/debian/control" |
  sed -n '/^Depends:/,/^[A-Z]/p' | sed '1d;$d' | tr -d ' ,' | grep -v '^\${' | sort)
[[ -n $cpack_depends && "$cpack_depends" == "$control_depends" ]] ||
  fail "debian/control and CMakeLists.txt name different dependencies:"$'\n'"$control_depends"$'\n'"--"$'\n'"$cpack_depends"

# Debian's own checks on the source package and the package: errors and
# warnings fail.
lintian --fail-on error,warning "$work/ruvomp3_${version}_${arch}.changes" || fail "lintian"
echo "source package and package: ok"

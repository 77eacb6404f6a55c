#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the player as a packager would: CMake's default generator (Unix
# Makefiles) and the program's own targets alone, as scripts/run builds them.
# Installs that build into a staging folder and packs it with CPack, and
# checks that both put every file where a desktop looks for it, that the
# package passes Debian's own checks with its binaries hardened, and that a
# second build of the same commit, from another copy of the source in another
# folder and minutes later, packs into the same bytes.
# usage: install_test.sh SOURCE_DIR BUILD_DIR   (the build type is BUILD_DIR's)
set -euo pipefail
src=$(cd "$1" && pwd -P)
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
# The package's times must come from the source, not from whoever runs this.
unset SOURCE_DATE_EPOCH

# Both builds take the tree as it is now, whatever is edited while they run:
# the files git has or would take, with its history (the package is dated by
# the last commit); a tree that is no checkout, less its build folders.
one_src="$work/source"
mkdir "$one_src"
if [[ $(git -C "$src" rev-parse --show-toplevel 2>/dev/null) == "$src" ]]; then
  (cd "$src" && git ls-files -z -co --exclude-standard | while IFS= read -r -d '' file; do
    if [[ -e $file ]]; then printf '%s\0' "$file"; fi
  done | xargs -0 cp --parents -t "$one_src" && cp -R .git "$one_src/")
else
  tar -C "$src" --exclude=./build --exclude='./build-*' --exclude='./obj-*' -cf - . | tar -C "$one_src" -xf -
fi

# usage: player_build SOURCE_FOLDER BUILD_FOLDER
player_build() {
  mkdir -p "$2"
  { cmake -S "$1" -B "$2" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE="$type" \
      -DBUILD_TESTING=OFF -DRUVOMP3_BENCHMARKS=OFF &&
    cmake --build "$2" -j "$(nproc)" --target ruvomp3 ruvomp3-sound; } >"$2.log" 2>&1 ||
    { tail -n 40 "$2.log" >&2; fail "the build in $2"; }
}
# usage: pack BUILD_FOLDER PACKAGE_FOLDER; prints the package's path
pack() {
  (cd "$1" && cpack -G DEB -B "$2") >"$2.log" 2>&1 || { tail -n 40 "$2.log" >&2; fail "cpack in $1"; }
  ls "$2"/ruvomp3_*.deb
}

expected_files=(
  usr/bin/ruvomp3
  usr/lib/ruvomp3/ruvomp3-sound.so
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

one="$work/one"
player_build "$one_src" "$one"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$one/CMakeCache.txt")
[[ -n $version ]] || fail "no project version in $one"

# 1. A staged install.
stage="$work/stage"
DESTDIR="$stage" cmake --install "$one" --prefix /usr >/dev/null
staged=$(cd "$stage" && find . -type f | sed 's|^\./||' | sort)
[[ "$staged" == "$(printf '%s\n' "${expected_files[@]}" | sort)" ]] || fail "staged files differ:"$'\n'"$staged"
for size in 16 32 48 256; do
  got=$(identify -format '%wx%h' "$stage/usr/share/icons/hicolor/${size}x${size}/apps/ruvomp3.png")
  [[ "$got" == "${size}x${size}" ]] || fail "icon for ${size}x${size} is $got"
done
desktop="$stage/usr/share/applications/org.example.ruvo.ruvomp3.desktop"
metainfo="$stage/usr/share/metainfo/org.example.ruvo.ruvomp3.metainfo.xml"
desktop-file-validate "$desktop" || fail "desktop entry"
appstreamcli validate --no-net "$metainfo" >/dev/null || fail "AppStream metadata"
for line in 'Name=RuvoMP3播放器' 'Categories=Audio;AudioVideo;Player;' 'Keywords\[zh_CN\]=.*播放列表.*'; do
  grep -qx "$line" "$desktop" || fail "the desktop entry has no line $line"
done
# The file manager offers it for its files, and hands them over.
grep -qx 'Exec=ruvomp3 %F' "$desktop" || fail "the desktop entry hands the player no files"
# ($type is the build type, for the second build below.)
for claimed in audio/mpeg audio/x-wav audio/midi application/x-ruvomp3-playlist; do
  grep -q "^MimeType=\(.*;\)\?$claimed;" "$desktop" || fail "the desktop entry does not claim $claimed"
done
# The list type is known to the type database as installed.
mime=$work/mime
mkdir -p "$mime/packages"
cp "$stage/usr/share/mime/packages/org.example.ruvo.ruvomp3.xml" "$mime/packages/"
XDG_DATA_DIRS=$work update-mime-database "$mime" 2>"$work/mime.log" || fail "the list type: $(cat "$work/mime.log")"
grep -qx 'application/x-ruvomp3-playlist' "$mime/types" || fail "the list type did not reach the type database"
[[ ! -s $work/mime.log ]] || fail "update-mime-database complained: $(cat "$work/mime.log")"
# The software centre shows a Chinese desktop the Chinese description.
grep -q '<p xml:lang="zh-CN">' "$metainfo" || fail "no Chinese description in the metainfo"
man=$(gunzip -c "$stage/usr/share/man/man1/ruvomp3.1.gz")
grep -q "\"ruvomp3 $version\"" <<<"$man" || fail "man page version"
grep -q "<release version=\"$version\"" "$metainfo" || fail "metainfo version"
# The manual lists the sound banks in the order the sound module tries them.
code_banks=$(sed -n '/kSoundBanks\[\] = {/,/^};/p' "$one_src/platform/desktop/sound/sdl_audio.cpp" | grep -o '"/[^"]*"' | tr -d '"')
man_banks=$(sed -n '/^\.SH FILES/,$s|^\.I \(/usr/share/sounds/.*\)|\1|p' <<<"$man" | sed 's/\\-/-/g')
[[ -n $code_banks && "$man_banks" == "$code_banks" ]] ||
  fail "the manual's sound banks are not the module's, in its order:"$'\n'"$man_banks"$'\n'"--"$'\n'"$code_banks"

# The installed program finds its sound module from where it stands, and
# names no folder of the machine it was built on.
grep -q -a -F '../lib/ruvomp3/ruvomp3-sound.so' "$stage/usr/bin/ruvomp3" || fail "module path"
! grep -r -l -a -F -e "$one" -e "$one_src/" "$stage" || fail "the files above name the build's folders"

# 2. The Debian package.
deb=$(pack "$one" "$work/deb-one")
depends=$(dpkg-deb -f "$deb" Depends)
for needed in timgm6mb-soundfont libsdl2-mixer-2.0-0 libqt6widgets6 libqt6dbus6 libsqlite3-0 qt6-qpa-plugins qt6-translations-l10n fonts-noto-cjk fonts-dejavu-core fonts-dejavu-extra; do
  [[ ",$depends," == *"$needed"* ]] || fail "package does not depend on $needed: $depends"
done
[[ $(dpkg-deb -f "$deb" Package) == ruvomp3 ]] || fail "package name"
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "version: not the project's $version"
[[ $(dpkg-deb -f "$deb" Architecture) == "$(dpkg --print-architecture)" ]] || fail "architecture"
packaged=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' | sort)
[[ "$packaged" == "$(printf '%s\n' "${expected_files[@]}" | sort)" ]] || fail "packaged files differ:"$'\n'"$packaged"
# Lintian does not hold the changelog to the package's version: a new version
# without its entry is caught here.
dpkg-deb -x "$deb" "$work/unpacked"
gunzip -c "$work/unpacked/usr/share/doc/ruvomp3/changelog.gz" >"$work/changelog"
logged=$(dpkg-parsechangelog -l "$work/changelog" -S Version) || fail "changelog does not parse"
[[ "$logged" == "$version" ]] || fail "the changelog's latest entry is for $logged"
# Every time in the package is the last commit's (the changelog's latest
# entry's, in a tree that is no checkout).
if [[ -e $one_src/.git ]]; then
  epoch=$(git -C "$one_src" log -1 --format=%ct)
else
  epoch=$(dpkg-parsechangelog -l "$one_src/debian/changelog" -S Timestamp)
fi
want=$(TZ=UTC date -d "@$epoch" '+%Y-%m-%d %H:%M:%S')
times=$(dpkg-deb --fsys-tarfile "$deb" | TZ=UTC tar -tv --full-time | awk '{print $4, $5}' | sort -u)
[[ "$times" == "$want" ]] || fail "the package's times are not the source's $want:"$'\n'"$times"

# Debian's own checks, the pedantic and informational ones shown too: errors
# and warnings fail, and so does any binary without the hardening.
lintian --pedantic --display-info --fail-on error,warning "$deb" >"$work/lintian" 2>&1 ||
  { cat "$work/lintian" >&2; fail "lintian"; }
cat "$work/lintian"
! grep -E '^[A-Z]: .* hardening-' "$work/lintian" || fail "lintian finds binaries without the hardening"

# 3. The same commit built again, minutes later, from a copy of the source
# made now (its files newer) and into a build folder, both of other names and
# depths: the same bytes.
two_src="$work/again/elsewhere/ruvomp3"
mkdir -p "$(dirname "$two_src")"
cp -R "$one_src" "$two_src"
two="$work/again/second-build-of-the-same-commit"
player_build "$two_src" "$two"
deb_two=$(pack "$two" "$work/deb-two")
if ! cmp "$deb" "$deb_two"; then
  if command -v diffoscope >/dev/null; then
    diffoscope "$deb" "$deb_two" | head -n 200 || true
  else
    for package in "$deb" "$deb_two"; do
      dir="$work/apart/$(basename "$(dirname "$package")")"
      mkdir -p "$dir" && dpkg-deb -R "$package" "$dir"
    done
    diff -r "$work/apart/deb-one" "$work/apart/deb-two" || true
  fi
  fail "two builds of one commit made different packages"
fi
echo "install and package: ok; two builds, one package: $(sha256sum "$deb" | cut -d' ' -f1)"
dpkg-deb -f "$deb" Package Version Architecture

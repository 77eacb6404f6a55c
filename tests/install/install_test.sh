#!/usr/bin/env bash
# Installs into a staging folder and builds the Debian package, and checks
# that both put every file where a desktop looks for it, and that the package
# passes Debian's own checks.
# usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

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
)

# 1. A staged install.
DESTDIR="$work/stage" cmake --install "$build" --prefix /usr >/dev/null
staged=$(cd "$work/stage" && find . -type f | sed 's|^\./||' | sort)
[[ "$staged" == "$(printf '%s\n' "${expected_files[@]}" | sort)" ]] || fail "staged files differ:"$'\n'"$staged"
for size in 16 32 48 256; do
  got=$(identify -format '%wx%h' "$work/stage/usr/share/icons/hicolor/${size}x${size}/apps/ruvomp3.png")
  [[ "$got" == "${size}x${size}" ]] || fail "icon for ${size}x${size} is $got"
done
desktop-file-validate "$work/stage/usr/share/applications/org.example.ruvo.ruvomp3.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$work/stage/usr/share/metainfo/org.example.ruvo.ruvomp3.metainfo.xml" >/dev/null \
  || fail "AppStream metadata"
grep -qx 'Name=RuvoMP3播放器' "$work/stage/usr/share/applications/org.example.ruvo.ruvomp3.desktop" || fail "name"
grep -qx 'Categories=Audio;AudioVideo;Player;' "$work/stage/usr/share/applications/org.example.ruvo.ruvomp3.desktop" \
  || fail "categories"
! grep -q '^MimeType=' "$work/stage/usr/share/applications/org.example.ruvo.ruvomp3.desktop" || fail "takes no files"

# The installed program finds its sound module from where it stands.
grep -c -a -F '../lib/ruvomp3/ruvomp3-sound.so' "$work/stage/usr/bin/ruvomp3" >/dev/null || fail "module path"

# 2. The Debian package.
(cd "$build" && cpack -G DEB -B "$work/deb" >/dev/null)
deb=$(ls "$work"/deb/ruvomp3_*.deb)
control=$(dpkg-deb -f "$deb")
depends=$(dpkg-deb -f "$deb" Depends)
for needed in timgm6mb-soundfont libsdl2-mixer-2.0-0 libqt6widgets6 libqt6dbus6 libsqlite3-0 qt6-qpa-plugins qt6-translations-l10n fonts-noto-cjk fonts-dejavu-core fonts-dejavu-extra; do
  [[ ",$depends," == *"$needed"* ]] || fail "package does not depend on $needed: $depends"
done
[[ $(dpkg-deb -f "$deb" Package) == ruvomp3 ]] || fail "package name"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[[ -n $version && $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "version: not the project's $version"
grep -q "\"ruvomp3 $version\"" <(gunzip -c "$work/stage/usr/share/man/man1/ruvomp3.1.gz") || fail "man page version"
grep -q "<release version=\"$version\"" "$work/stage/usr/share/metainfo/org.example.ruvo.ruvomp3.metainfo.xml" ||
  fail "metainfo version"
[[ $(dpkg-deb -f "$deb" Architecture) == "$(dpkg --print-architecture)" ]] || fail "architecture"
packaged=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' | sort)
[[ "$packaged" == "$(printf '%s\n' "${expected_files[@]}" | sort)" ]] || fail "packaged files differ:"$'\n'"$packaged"
# Lintian does not hold the changelog to the package's version: a new version
# without its entry is caught here.
dpkg-deb -x "$deb" "$work/unpacked"
gunzip -c "$work/unpacked/usr/share/doc/ruvomp3/changelog.gz" >"$work/changelog"
logged=$(dpkg-parsechangelog -l "$work/changelog" -S Version) || fail "changelog does not parse"
[[ "$logged" == "$(dpkg-deb -f "$deb" Version)" ]] || fail "the changelog's latest entry is for $logged"
# Debian's own checks: errors and warnings fail, the informational tags
# (hardening flags the build leaves to the developer) do not.
lintian --fail-on error,warning "$deb" || fail "lintian"
echo "install and package: ok"
echo "$control" | sed -n '1,3p'

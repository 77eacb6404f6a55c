#!/usr/bin/env bash
# Installs into a staging folder and builds the Debian package, and checks
# that both put every file where a desktop looks for it.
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
  usr/share/icons/hicolor/16x16/apps/ruvomp3.png
  usr/share/icons/hicolor/256x256/apps/ruvomp3.png
  usr/share/icons/hicolor/32x32/apps/ruvomp3.png
  usr/share/icons/hicolor/48x48/apps/ruvomp3.png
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
for needed in timgm6mb-soundfont libsdl2-mixer-2.0-0 libqt6widgets6 libqt6dbus6 libsqlite3-0 qt6-qpa-plugins fonts-noto-cjk fonts-dejavu-core fonts-dejavu-extra; do
  [[ ",$depends," == *"$needed"* ]] || fail "package does not depend on $needed: $depends"
done
[[ $(dpkg-deb -f "$deb" Package) == ruvomp3 ]] || fail "package name"
[[ $(dpkg-deb -f "$deb" Version) == 0.80 ]] || fail "version"
[[ $(dpkg-deb -f "$deb" Architecture) == "$(dpkg --print-architecture)" ]] || fail "architecture"
packaged=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' | sort)
[[ "$packaged" == "$(printf '%s\n' "${expected_files[@]}" | sort)" ]] || fail "packaged files differ:"$'\n'"$packaged"
echo "install and package: ok"
echo "$control" | sed -n '1,3p'

#!/usr/bin/env bash
# Builds the Debian package from the build folder, lints it, lists it and checks its files
# against the install rule: the program, its marker and its OpenAL settings in a folder of
# its own, the command on the PATH a link to it, the data in the data folder the marker
# names with the shipped BASIC programs in its programs/, and the desktop files; no settings
# file or memory image. The desktop entry and the
# AppStream data are validated as installed. Exit code 77 skips (no packaging tools).
set -euo pipefail
BUILD="$1"
DATA_SOURCE="${2:-}"  # the source's data folder, whose programs/*.bas the package ships
for tool in cpack dpkg-deb dpkg-shlibdeps lintian desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || exit 77
done
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
fail() { echo "deb_check: $*"; exit 1; }

cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$WORK/out" >"$WORK/cpack.log" 2>&1 || fail "$(cat "$WORK/cpack.log")"
DEB=$(ls "$WORK"/out/*.deb)
echo "package: $(basename "$DEB")"
dpkg-deb -f "$DEB" Package Version Depends Recommends

lintian --fail-on error --tag-display-limit 0 "$DEB" | tee "$WORK/lintian.log" || fail "lintian found errors"

# Type and name of each entry; folders left out.
dpkg-deb -c "$DEB" | tee "$WORK/contents" | awk '$1 !~ /^d/ { $1=$2=$3=$4=$5=""; sub(/^ +/, ""); print }' \
  | sort >"$WORK/files"
sort >"$WORK/expected" <<'LIST'
./usr/bin/kvatra-basic -> ../libexec/kvatra-basic/interpret
./usr/libexec/kvatra-basic/interpret
./usr/libexec/kvatra-basic/interpret.installed
./usr/libexec/kvatra-basic/alsoft.conf
./usr/share/kvatra-basic/sounds.dat
./usr/share/kvatra-basic/czech.ebt
./usr/share/kvatra-basic/czech.eky
./usr/share/kvatra-basic/english.eky
./usr/share/kvatra-basic/slovak.eky
./usr/share/applications/cz.kvatra.basic.desktop
./usr/share/icons/hicolor/scalable/apps/cz.kvatra.basic.svg
./usr/share/metainfo/cz.kvatra.basic.metainfo.xml
./usr/share/man/man1/kvatra-basic.1.gz
./usr/share/doc/kvatra-basic/copyright
./usr/share/doc/kvatra-basic/changelog.gz
LIST
if [ -n "$DATA_SOURCE" ]; then
  for program in "$DATA_SOURCE"/programs/*.bas; do
    if [ -e "$program" ]; then echo "./usr/share/kvatra-basic/programs/$(basename "$program")" >>"$WORK/expected"; fi
  done
  sort -o "$WORK/expected" "$WORK/expected"
fi
diff "$WORK/expected" "$WORK/files" || fail "the package's files differ from the install rule"
grep -q '^-rwxr-xr-x root/root .* ./usr/libexec/kvatra-basic/interpret$' "$WORK/contents" \
  || fail "the program is not an executable owned by root"
dpkg-deb -f "$DEB" Depends | grep -q 'libqt6widgets6' || fail "Depends was not worked out from the binary"
dpkg-deb -f "$DEB" Depends | grep -q 'libbrlapi' || fail "Depends lacks BrlAPI"
dpkg-deb -f "$DEB" Recommends | grep -q 'brltty' || fail "the package does not recommend brltty"

# As installed: the link reaches the program, the marker's data folder holds the data.
dpkg-deb -x "$DEB" "$WORK/root"
[ "$(readlink -f "$WORK/root/usr/bin/kvatra-basic")" = "$WORK/root/usr/libexec/kvatra-basic/interpret" ] \
  || fail "the command does not lead to the program"
DATA=$(sed -n 's/^data=//p' "$WORK/root/usr/libexec/kvatra-basic/interpret.installed")
[ -f "$WORK/root/usr/libexec/kvatra-basic/$DATA/sounds.dat" ] || fail "the marker's data folder '$DATA' has no sounds.dat"
desktop-file-validate "$WORK/root/usr/share/applications/cz.kvatra.basic.desktop" || fail "desktop entry"
grep -q '^Name\[cs\]=' "$WORK/root/usr/share/applications/cz.kvatra.basic.desktop" || fail "no Czech name"
grep -q '^Comment\[sk\]=' "$WORK/root/usr/share/applications/cz.kvatra.basic.desktop" || fail "no Slovak comment"
appstreamcli validate --no-net "$WORK/root/usr/share/metainfo/cz.kvatra.basic.metainfo.xml" || fail "AppStream data"
echo "deb_check: ok"

#!/usr/bin/env bash
# Packs the programs of an existing build tree into the Debian package, in a scratch folder,
# and checks what a user's machine would get from it: both programs, a desktop entry that
# validates and starts the installed program, the icon in both forms, the manual page, the
# sample workbooks, and dependencies on Qt, SQLite and the Chinese font.
# Usage: deb_contents_test.sh BUILD_DIR
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

if ! cpack --config "$build/CPackConfig.cmake" -B "$scratch" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log"
  exit 1
fi
debs=("$scratch"/bramel_*.deb)
[ -f "${debs[0]}" ] || { echo "cpack made no bramel_*.deb"; cat "$scratch/cpack.log"; exit 1; }
deb=${debs[0]}
dpkg-deb -x "$deb" "$scratch/root"
root="$scratch/root/usr"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for program in bramel bramel-cli; do
  [ -x "$root/bin/$program" ] || fail "no program bin/$program"
done
entry="$root/share/applications/bramel.desktop"
if [ -f "$entry" ]; then
  desktop-file-validate "$entry" || fail "desktop entry does not validate"
  exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
  [ -x "$root/bin/$exec_program" ] || fail "desktop entry starts '$exec_program', which the package lacks"
  grep -q '^Exec=.* --own-folder' "$entry" || fail "desktop entry does not ask for the program's own folder"
  icon=$(sed -n 's/^Icon=//p' "$entry")
  [ -f "$root/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon $icon.svg"
  png="$root/share/icons/hicolor/256x256/apps/$icon.png"
  if [ -f "$png" ]; then
    file "$png" | grep -q 'PNG image data, 256 x 256' || fail "icon $icon.png is not a 256-pixel PNG: $(file -b "$png")"
  else
    fail "no 256-pixel icon $icon.png"
  fi
else
  fail "no desktop entry share/applications/bramel.desktop"
fi
[ -f "$root/share/man/man1/bramel-cli.1.gz" ] || fail "no manual page bramel-cli.1.gz"
for example in sample.xlsx sample.xls sample-separator.xlsx; do
  [ -f "$root/share/bramel/examples/$example" ] || fail "no example $example"
done

depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6widgets6 libqt6core6 libsqlite3-0 fonts-wqy-microhei qt6-translations-l10n; do
  grep -Eq "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package: $depends"
done

if ((failures > 0)); then
  echo "contents:"
  dpkg-deb -c "$deb"
  exit 1
fi
echo "package $(basename "$deb") holds what a desktop needs"

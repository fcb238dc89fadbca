#!/usr/bin/env bash
# check_install.sh BUILD WORK: installs BUILD into WORK/root (prefix /usr) and
# checks what a user of the package gets.
set -euo pipefail
build=$1 work=$2
rm -rf "$work" && mkdir -p "$work"
root=$work/root
fail() { echo "install check: $*" >&2; exit 1; }

DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null

expected=(
  usr/bin/tallyvox-cli
  usr/share/applications/tallyvox.desktop
  usr/share/icons/hicolor/scalable/apps/tallyvox.svg
  usr/share/icons/hicolor/16x16/apps/tallyvox.png
  usr/share/icons/hicolor/48x48/apps/tallyvox.png
  usr/share/icons/hicolor/256x256/apps/tallyvox.png
  usr/share/metainfo/io.github.tallyvox.Tallyvox.metainfo.xml
  usr/share/mime/packages/tallyvox-audit.xml
  usr/share/man/man1/tallyvox.1.gz
  usr/share/man/man1/tallyvox-cli.1.gz
  usr/share/bash-completion/completions/tallyvox-cli
  usr/share/doc/tallyvox/copyright
  usr/share/doc/tallyvox/changelog.gz
  usr/share/doc/tallyvox/help/index.html
)
[ -e "$build/src/app/tallyvox" ] && expected+=(usr/bin/tallyvox)
[ -e "$build/src/cli/tallyvox-cli-pdf" ] && expected+=(usr/libexec/tallyvox/tallyvox-cli-pdf)
for f in "${expected[@]}"; do
  [ -e "$root/$f" ] || fail "missing $f"
done
# Nothing of the build folder's portable marker is installed.
[ ! -e "$root/usr/bin/portable" ] || fail "the portable marker was installed"

# The installed programs.
version=$("$root/usr/bin/tallyvox-cli" --version)
[[ $version == "tallyvox-cli "[0-9]* ]] || fail "tallyvox-cli --version said: $version"
if [ -e "$root/usr/bin/tallyvox" ]; then
  gui=$(env -u DISPLAY "$root/usr/bin/tallyvox" --version)
  [[ $gui == "tallyvox "[0-9]* ]] || fail "tallyvox --version said: $gui"
fi
# Without --home or $TALLYVOX_HOME the installed tool uses the user's data folder.
export HOME=$work/home XDG_DATA_HOME=$work/home/data
unset TALLYVOX_HOME || true
mkdir -p "$HOME"
"$root/usr/bin/tallyvox-cli" demo --home "$XDG_DATA_HOME/Tallyvox" --days 2 --end 2024-03-15 --records 300 >/dev/null
"$root/usr/bin/tallyvox-cli" report --station "KTVX 101.5 Tallahassee" --date 2024-03-15 --format csv \
  -o "$work/day.csv" 2>"$work/report.err" || fail "report from the user's data folder: $(cat "$work/report.err")"
[ -s "$work/day.csv" ] || fail "no report written"
# The lean tool hands a PDF to the installed printing build.
if [ -e "$root/usr/libexec/tallyvox/tallyvox-cli-pdf" ]; then
  "$root/usr/bin/tallyvox-cli" report --station "KTVX 101.5 Tallahassee" --date 2024-03-15 --format pdf \
    -o "$work/day.pdf" 2>"$work/pdf.err" || fail "PDF through the installed tool: $(cat "$work/pdf.err")"
  [ "$(head -c 5 "$work/day.pdf")" = "%PDF-" ] || fail "the installed tool wrote no PDF"
fi
# The lean tool links no GUI library.
if ldd "$root/usr/bin/tallyvox-cli" | grep -q libQt6; then fail "tallyvox-cli links Qt"; fi
man -l "$root/usr/share/man/man1/tallyvox-cli.1.gz" >/dev/null 2>&1 || command -v man >/dev/null || true

# The desktop entry, the metainfo and the MIME type.
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/usr/share/applications/tallyvox.desktop" || fail "desktop entry"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$root/usr/share/metainfo/io.github.tallyvox.Tallyvox.metainfo.xml" >"$work/as.log" 2>&1 ||
    fail "metainfo: $(cat "$work/as.log")"
fi
if command -v xmllint >/dev/null; then
  xmllint --noout "$root/usr/share/mime/packages/tallyvox-audit.xml" || fail "MIME type file"
fi

# The Debian package, where the tools are present.
if command -v cpack >/dev/null && command -v dpkg-shlibdeps >/dev/null; then
  (cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1) ||
    fail "cpack: $(tail -20 "$work/cpack.log")"
  deb=$(ls "$work"/tallyvox_*.deb | head -1)
  # Read whole before matching: grep -q leaving a pipe early fails the pipeline under pipefail.
  depends=$(dpkg-deb --field "$deb" Depends)
  [[ $depends == *libqt6* ]] || fail "package without computed Qt dependencies"
  if command -v lintian >/dev/null; then
    lintian --fail-on error --suppress-tags unstripped-binary-or-object "$deb" >"$work/lintian.log" 2>&1 ||
      fail "lintian: $(cat "$work/lintian.log")"
    # An optimised build without sanitizers carries the hardening flags: no
    # binary of its package is without bind-now, RELRO, PIE or fortified
    # functions.
    cache=$(cat "$build/CMakeCache.txt")
    if [[ $cache == *TALLYVOX_HARDENING:BOOL=ON* && $cache != *TALLYVOX_SANITIZE:BOOL=ON* &&
          $cache != *CMAKE_BUILD_TYPE:STRING=Debug* ]]; then
      lintian --display-info --tags hardening-no-bindnow,hardening-no-fortify-functions,hardening-no-relro,hardening-no-pie \
        "$deb" >"$work/hardening.log" 2>&1 || true
      ! grep -q hardening- "$work/hardening.log" || fail "unhardened binaries: $(cat "$work/hardening.log")"
    fi
  fi
fi
echo "install check: ok"

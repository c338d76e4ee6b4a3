#!/usr/bin/env bash
# Checks a built package: check-package.sh quarzola_<version>_amd64.deb
# What it installs, what it depends on, that it runs nothing at install or
# removal (the users' data stays), the desktop entry and the icons, and
# lintian's verdict (no errors).
set -euo pipefail
deb="$1"
fail() { echo "FAIL: $*" >&2; exit 1; }

listing="$(dpkg-deb -c "$deb" | awk '{print $6}')"
has() { grep -qx "$1" <<<"$listing" || fail "missing $1"; }
has ./usr/bin/quarzola
has ./usr/lib/quarzola/quarzola
has ./usr/lib/quarzola/firebird.conf
has ./usr/lib/quarzola/intl
has ./usr/share/applications/quarzola.desktop
for size in 16 22 24 32 48 64 128 256; do
  has ./usr/share/icons/hicolor/${size}x${size}/apps/quarzola.png
done
has ./usr/share/quarzola/database/schema.sql
has ./usr/share/quarzola/database/demo.sql
has ./usr/share/doc/quarzola/copyright
has ./usr/share/man/man1/quarzola.1.gz
# Nothing of the build or the tests.
if grep -Eq 'tst_|bench|\.a$|/include/|quarzola_icon|driver' <<<"$listing"; then
  fail "files that are not the program's: $(grep -E 'tst_|bench|\.a$|/include/|quarzola_icon|driver' <<<"$listing")"
fi

# The links: the command to the program, the engine's module to the engine's.
links="$(dpkg-deb -c "$deb" | grep -- '->' | awk '{print $6, $8}')"
grep -qx "./usr/bin/quarzola ../lib/quarzola/quarzola" <<<"$links" || fail "link: $links"
grep -q "^./usr/lib/quarzola/intl .*/firebird/3.0/intl$" <<<"$links" || fail "link: $links"

# Only control and md5sums: no script runs at install, upgrade or removal.
members="$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -v '^$' | sort | tr '\n' ' ')"
[ "$members" = "control md5sums " ] || fail "control members: $members"

[ "$(dpkg-deb -f "$deb" Package)" = quarzola ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Architecture)" = amd64 ] || fail "architecture"
depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
for needed in libqt6widgets6 libqt6gui6 libqt6core6 libqt6printsupport6 libfbclient2 \
              libzint2.11 firebird3.0-server-core firebird3.0-utils fonts-liberation; do
  grep -Eq "(^|, )$needed( |,|$)" <<<"$depends" || fail "does not depend on $needed"
done
# Nothing the program does not use: no development packages, no test
# libraries, no server, no isql (the program makes its archives itself).
for unneeded in -dev libgtest libbenchmark firebird3.0-server, xvfb xdotool imagemagick \
                cmake g++; do
  if grep -Fq -- "$unneeded" <<<"$depends, "; then fail "depends on $unneeded"; fi
done

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
dpkg-deb -x "$deb" "$tmp"
desktop="$tmp/usr/share/applications/quarzola.desktop"
grep -qx "Categories=Office;" "$desktop" || fail "desktop entry category"
grep -qx "Comment=Gestione tracciabilità dei lotti" "$desktop" || fail "desktop entry comment"
grep -qx "Exec=quarzola" "$desktop" || fail "desktop entry command"
grep -qx "Icon=quarzola" "$desktop" || fail "desktop entry icon"
for size in 16 22 24 32 48 64 128 256; do
  png="$tmp/usr/share/icons/hicolor/${size}x${size}/apps/quarzola.png"
  # The PNG header's width and height.
  read -r w h < <(od -An -tu1 -j16 -N8 "$png" |
                  awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "icon ${size}x${size} is ${w}x${h}"
done

echo "lintian:"
lintian --fail-on error --display-info "$deb" || fail "lintian found errors"
echo "package checked"

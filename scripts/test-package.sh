#!/bin/sh
# SPDX-FileCopyrightText: 2026-2027 Vornakle developers
# SPDX-License-Identifier: MIT
# Builds what a user installs and checks it as Debian's tools do: an install into a scratch
# prefix as a user who is not root, then moved to another prefix, where the reader must still
# find its issue; the desktop entry, the metainfo and the manual pages through their
# validators; the Debian packages through lintian, and a second build of them from a copy of
# the source in another folder under umask 002, which must give the same bytes; then, as root,
# installs the packages on this machine with apt-get, runs the installed reader and toolbox from
# an empty directory, tries the completion, and removes the packages again, checking that
# nothing is left behind.
#
#   sh scripts/test-package.sh [BUILD_DIR]    (default build-package)
set -eu
cd "$(dirname "$0")/.."
top=$(pwd)
build=${1:-build-package}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
chmod 755 "$scratch"
fail() { echo "test-package: $*" >&2; exit 1; }
step() { echo "== $*"; }

step "building the packages (scripts/build-package.sh)"
debs=$(sh scripts/build-package.sh "$build")
deb=$(echo "$debs" | grep '/vornakle_')
tools_deb=$(echo "$debs" | grep '/vornakle-tools_')

step "cmake --install into a scratch prefix, not as root"
prefix=$scratch/prefix
if [ "$(id -u)" = 0 ]; then
  mkdir -p "$prefix" && chown nobody "$prefix"
  if setpriv --reuid=nobody --regid=nogroup --clear-groups test -r "$build/cmake_install.cmake"; then
    # The install writes its manifest into the build folder: the one file there that the user
    # must be able to write.
    touch "$build/install_manifest.txt" && chown nobody "$build/install_manifest.txt"
    setpriv --reuid=nobody --regid=nogroup --clear-groups \
      cmake --install "$build" --prefix "$prefix" >/dev/null
  else
    echo "   (the build folder cannot be read by nobody: installing as root)"
    cmake --install "$build" --prefix "$prefix" >/dev/null
  fi
else
  cmake --install "$build" --prefix "$prefix" >/dev/null
fi
id=org.vornakle.vornakle
for f in games/vornakle bin/vrk share/vornakle/m-vrk00h.dat share/applications/$id.desktop \
    share/metainfo/$id.metainfo.xml share/icons/hicolor/scalable/apps/$id.svg \
    share/man/man6/vornakle.6.gz share/man/man1/vrk.1.gz \
    share/bash-completion/completions/vrk share/doc/vornakle/README.md.gz \
    share/doc/vornakle/NEWS.md.gz share/doc/vornakle/changelog.gz share/doc/vornakle/copyright \
    share/doc/vornakle-tools/copyright share/doc/vornakle-tools/changelog.gz; do
  [ -s "$prefix/$f" ] || fail "cmake --install left out $f"
done
for size in 16 22 24 32 48 64 128 256; do
  f=$prefix/share/icons/hicolor/${size}x$size/apps/$id.png
  identify -format '%wx%h' "$f" | grep -qx "${size}x$size" || fail "$f is not ${size}x$size"
done

step "the install moved to another prefix still reads its issue"
moved=$scratch/moved
mv "$prefix" "$moved"
if [ -e /usr/share/vornakle/m-vrk00h.dat ]; then
  echo "   (an issue is installed in /usr/share/vornakle: the move proves less here)"
fi
mkdir "$scratch/empty-moved"
(cd "$scratch/empty-moved" && env -i PATH=/usr/bin:/bin HOME="$scratch" "$moved/games/vornakle" -a >/dev/null) ||
  fail "the moved reader ended with $? (its issue not found)"
(cd "$top/$build/issue" && "$top/$build/bin/vornakle" -a >/dev/null)
cmp "$scratch/empty-moved/m-vrk00h.txt" "$top/$build/issue/m-vrk00h.txt" ||
  fail "the moved install's text edition differs from the built one"
rm "$top/$build/issue/m-vrk00h.txt"
prefix=$moved

step "validators"
desktop-file-validate "$prefix/share/applications/$id.desktop"
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/$id.metainfo.xml"
for page in man6/vornakle.6.gz man1/vrk.1.gz; do
  warnings=$( { zcat "$prefix/share/man/$page" | groff -man -ww -z; } 2>&1)
  [ -z "$warnings" ] || fail "groff warns about $page: $warnings"
  warnings=$(MANWIDTH=80 man --warnings -l "$prefix/share/man/$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man warns about $page: $warnings"
done
# vrk(1) names every command that vrk's help lists.
for command in $("$build/bin/vrk" --help | sed -n '/^Subcommands:/,$p' | awk 'NR > 1 {print $1}'); do
  zcat "$prefix/share/man/man1/vrk.1.gz" | grep -q "^\.SS $(echo "$command" | sed 's/-/\\\\-/g')\$" ||
    fail "vrk(1) has no section for $command"
done

step "the Debian packages"
[ "$(echo "$debs" | wc -l)" = 2 ] && [ -n "$deb" ] && [ -n "$tools_deb" ] ||
  fail "expected the packages vornakle and vornakle-tools, found: $debs"
version=$(dpkg-deb -f "$deb" Version)
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "vornakle_${version}_$arch.deb" ] || fail "unexpected package name $deb"
[ "$(basename "$tools_deb")" = "vornakle-tools_${version}_$arch.deb" ] ||
  fail "unexpected package name $tools_deb"
# One version everywhere: CMake's, the changelog's, the news' latest, vrk's.
[ "$(dpkg-parsechangelog -l dist/changelog -S Version)" = "$version" ] ||
  fail "dist/changelog's latest version is not $version"
[ "$(sed -n 's/^## //p' NEWS.md | head -1)" = "$version" ] || fail "NEWS.md's latest is not $version"
[ "$("$build/bin/vrk" --version)" = "vrk $version" ] || fail "vrk --version is not $version"
# The reader depends on what it links, the toolbox's libraries are the toolbox's.
dpkg-deb -f "$deb" Depends | grep -q libsdl2 || fail "the reader's Depends lacks its libraries"
! dpkg-deb -f "$deb" Depends | grep -q ebur128 || fail "the reader depends on the toolbox's libraries"
dpkg-deb -f "$tools_deb" Depends | grep -q ebur128 || fail "vrk's Depends lacks its libraries"
dpkg-deb -c "$deb" | grep ' ./usr/games/vornakle$' >/dev/null || fail "the reader is not in /usr/games"
dpkg-deb -c "$tools_deb" | grep ' ./usr/bin/vrk$' >/dev/null || fail "vrk is not in /usr/bin"
# Everything lintian says fails, to its pedantic tags; nothing is overridden.
lintian --pedantic -I --fail-on error,warning,info,pedantic "$deb" "$tools_deb" 2>&1 |
  grep -v 'running with root privileges' || true
lintian --pedantic -I --fail-on error,warning,info,pedantic "$deb" "$tools_deb" >/dev/null 2>&1 ||
  fail "lintian has something to say"

step "a second build in another folder, under umask 002, gives the same packages"
copy=$scratch/source-copy
mkdir "$copy"
git ls-files -z | xargs -0 tar -cf - | tar -xf - -C "$copy"
debs2=$(umask 002 && sh "$copy/scripts/build-package.sh" "$copy/build-again")
for built in $debs; do
  again=$(echo "$debs2" | grep "/$(basename "$built")\$") || fail "the second build made no $(basename "$built")"
  cmp "$built" "$again" || fail "$(basename "$built") differs between two builds"
done
rm -rf "$copy"

if [ "$(id -u)" != 0 ]; then
  echo "== not root: the package is not installed on this machine"
  exit 0
fi
if dpkg -s vornakle >/dev/null 2>&1; then
  echo "== vornakle is installed here already: not installing the package over it"
  exit 0
fi

step "apt-get install ./$(basename "$deb") ./$(basename "$tools_deb")"
export DEBIAN_FRONTEND=noninteractive
apt-get install -y -qq "$top/$deb" "$top/$tools_deb" >/dev/null
installed=$(dpkg -L vornakle vornakle-tools)
remove() { apt-get remove -y -qq --purge vornakle vornakle-tools >/dev/null; }
trap 'remove; rm -rf "$scratch"' EXIT

step "the installed reader writes the text edition in an empty directory"
empty=$scratch/empty
mkdir "$empty"
(cd "$empty" && env -i PATH=/usr/bin:/bin:/usr/games HOME="$scratch" vornakle -a >"$scratch/out.txt") ||
  fail "vornakle -a ended with $?"
grep -q '^Text version... robi sie ;]' "$scratch/out.txt" || fail "no text edition line: $(cat "$scratch/out.txt")"
[ "$(ls "$empty")" = m-vrk00h.txt ] || fail "vornakle -a left: $(ls "$empty")"
[ "$(tr -cd '\n' <"$empty/m-vrk00h.txt" | wc -c)" = 1606 ] || fail "the text edition is not 1606 lines"
(cd "$top/$build/issue" && "$top/$build/bin/vornakle" -a >/dev/null)
cmp "$empty/m-vrk00h.txt" "$top/$build/issue/m-vrk00h.txt" || fail "the installed issue differs from the built one"
rm "$top/$build/issue/m-vrk00h.txt"

step "vrk --help, --version, man, completion"
vrk --help | grep -q build-issue || fail "vrk --help lists no commands"
[ "$(vrk --version)" = "vrk $version" ] || fail "the installed vrk --version is not $version"
if grep -qs '^path-exclude=*/usr/share/man/' /etc/dpkg/dpkg.cfg.d/*; then
  echo "   (dpkg on this machine is set to leave manual pages out: man is not tried)"
else
  man -w vornakle | grep -q '/usr/share/man/man6/vornakle.6.gz' || fail "man vornakle finds no page"
  man -w vrk | grep -q '/usr/share/man/man1/vrk.1.gz' || fail "man vrk finds no page"
fi
completed=$(bash -c '
  . /usr/share/bash-completion/bash_completion
  . /usr/share/bash-completion/completions/vrk
  COMP_WORDS=(vrk re); COMP_CWORD=1; COMP_LINE="vrk re"; COMP_POINT=6
  _vrk vrk re vrk; echo "${COMPREPLY[*]}"
  COMP_WORDS=(vrk screen --fo); COMP_CWORD=2; COMP_LINE="vrk screen --fo"; COMP_POINT=15
  _vrk vrk --fo screen; echo "${COMPREPLY[*]}"
  COMP_WORDS=(vrk screen --format ""); COMP_CWORD=3; COMP_LINE="vrk screen --format "; COMP_POINT=20
  _vrk vrk "" --format; echo "${COMPREPLY[*]}"')
# A command, an option of that command, a value of that option.
echo "$completed" | sed -n 1p | grep -qx 'render' &&
  echo "$completed" | sed -n 2p | grep -qw -- '--format' &&
  echo "$completed" | sed -n 3p | grep -qw 'png' || fail "vrk completion gave: $completed"

step "apt-get remove --purge vornakle vornakle-tools"
remove
trap 'rm -rf "$scratch"' EXIT
for f in $installed; do
  case $f in /usr | /usr/bin | /usr/games | /usr/share | /usr/share/*/ | /.) continue ;; esac
  if [ -f "$f" ]; then fail "$f is still there after the package was removed"; fi
done
[ ! -e /usr/share/vornakle ] || fail "/usr/share/vornakle is still there"
echo "== the package builds, installs, runs and removes cleanly"

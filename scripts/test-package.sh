#!/bin/sh
# SPDX-FileCopyrightText: 2026-2027 Vornakle developers
# SPDX-License-Identifier: MIT
# Builds what a user installs and checks it as Debian's tools do: an install into a scratch
# prefix as a user who is not root, the desktop entry, the metainfo and the manual pages through
# their validators, the Debian package through lintian; then, as root, installs the package on
# this machine with apt-get, runs the installed reader and toolbox from an empty directory,
# tries the completion, and removes the package again, checking that nothing is left behind.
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

step "building the package (scripts/build-package.sh)"
deb=$(sh scripts/build-package.sh "$build")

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
for f in bin/vornakle bin/vrk share/vornakle/m-vrk00h.dat share/applications/$id.desktop \
    share/metainfo/$id.metainfo.xml share/icons/hicolor/scalable/apps/$id.svg \
    share/man/man6/vornakle.6.gz share/man/man1/vrk.1.gz \
    share/bash-completion/completions/vrk share/doc/vornakle/README.md \
    share/doc/vornakle/copyright; do
  [ -s "$prefix/$f" ] || fail "cmake --install left out $f"
done
for size in 16 22 24 32 48 64 128 256; do
  f=$prefix/share/icons/hicolor/${size}x$size/apps/$id.png
  identify -format '%wx%h' "$f" | grep -qx "${size}x$size" || fail "$f is not ${size}x$size"
done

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

step "the Debian package"
[ "$(echo "$deb" | wc -l)" = 1 ] || fail "expected one package, found: $deb"
case $(basename "$deb") in
  vornakle_"$(dpkg-deb -f "$deb" Version)"_"$(dpkg --print-architecture)".deb) ;;
  *) fail "unexpected package name $deb" ;;
esac
dpkg-deb -f "$deb" Depends | grep -q libsdl2 || fail "Depends lacks the shared libraries"
# Errors and warnings fail; what the package overrides is justified in its overrides file.
lintian --fail-on error,warning "$deb" 2>&1 | grep -v 'running with root privileges' || true
lintian --fail-on error,warning "$deb" >/dev/null 2>&1 || fail "lintian reports errors or warnings"

if [ "$(id -u)" != 0 ]; then
  echo "== not root: the package is not installed on this machine"
  exit 0
fi
if dpkg -s vornakle >/dev/null 2>&1; then
  echo "== vornakle is installed here already: not installing the package over it"
  exit 0
fi

step "apt-get install ./$(basename "$deb")"
export DEBIAN_FRONTEND=noninteractive
apt-get install -y -qq "$top/$deb" >/dev/null
installed=$(dpkg -L vornakle)
remove() { apt-get remove -y -qq --purge vornakle >/dev/null; }
trap 'remove; rm -rf "$scratch"' EXIT

step "the installed reader writes the text edition in an empty directory"
empty=$scratch/empty
mkdir "$empty"
(cd "$empty" && env -i PATH=/usr/bin:/bin HOME="$scratch" vornakle -a >"$scratch/out.txt") ||
  fail "vornakle -a ended with $?"
grep -q '^Text version... robi sie ;]' "$scratch/out.txt" || fail "no text edition line: $(cat "$scratch/out.txt")"
[ "$(ls "$empty")" = m-vrk00h.txt ] || fail "vornakle -a left: $(ls "$empty")"
[ "$(tr -cd '\n' <"$empty/m-vrk00h.txt" | wc -c)" = 1606 ] || fail "the text edition is not 1606 lines"
(cd "$top/$build/issue" && "$top/$build/bin/vornakle" -a >/dev/null)
cmp "$empty/m-vrk00h.txt" "$top/$build/issue/m-vrk00h.txt" || fail "the installed issue differs from the built one"
rm "$top/$build/issue/m-vrk00h.txt"

step "vrk --help, man, completion"
vrk --help | grep -q build-issue || fail "vrk --help lists no commands"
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

step "apt-get remove --purge vornakle"
remove
trap 'rm -rf "$scratch"' EXIT
for f in $installed; do
  case $f in /usr | /usr/bin | /usr/share | /usr/share/*/ | /.) continue ;; esac
  if [ -f "$f" ]; then fail "$f is still there after the package was removed"; fi
done
[ ! -e /usr/share/vornakle ] || fail "/usr/share/vornakle is still there"
echo "== the package builds, installs, runs and removes cleanly"

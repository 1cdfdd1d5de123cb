#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the .deb from a build tree and looks inside: the files it installs, the libraries it depends
# on, and that its own lifeseed, unpacked, draws from its own collection the seed the build draws.
# usage: package.sh BUILD WORKDIR
set -eu
build=$1 work=$2

fail() {
    echo "package.sh: $*" >&2
    exit 1
}

rm -rf "$work"
mkdir -p "$work"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/life_*.deb)

depends=$(dpkg-deb -f "$deb" Depends)
for lib in liballegro4.4 libspng0; do
    case "$depends, " in
    *"$lib "*) ;;
    *) fail "Depends lacks $lib: $depends" ;;
    esac
done

dpkg-deb -x "$deb" "$work/root"
for f in bin/life bin/lifeseed share/man/man6/life.6 share/man/man6/lifeseed.6 \
    share/life/default.manifest share/life/glider.rle share/life/pulsar.cells share/life/life.bmp; do
    [ -f "$work/root/usr/$f" ] || fail "/usr/$f is not in the package"
done
cmp -s "$work/root/usr/share/life/life.bmp" "$build/life.bmp" || fail "the packaged default seed differs"

share="$work/root/usr/share/life"
"$work/root/usr/bin/lifeseed" -o "$work/packaged.bmp" "$share/glider.rle@10,10" "$share/pulsar.cells"
"$build/lifeseed" -o "$work/built.bmp" "$share/glider.rle@10,10" "$share/pulsar.cells"
cmp -s "$work/packaged.bmp" "$work/built.bmp" || fail "the packaged lifeseed draws another seed"
echo "package.sh: $(basename "$deb"), Depends: $depends"

#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the .deb with `make deb` in a clean clone of the last commit, at a path of another length
# and at another time than package.sh built its own clone of that commit in CLONE, and checks that
# the two packages are the same to the byte. Where package.sh built no such clone (the source tree
# holds changes that no commit has), two clones are built here.
# usage: reproducible.sh SOURCE WORKDIR CLONE; status 77 (skipped) when SOURCE is no git checkout.
set -eu
source=$1 work=$2 packaged=$3

fail() {
    echo "reproducible.sh: $*" >&2
    exit 1
}

commit=$(git -C "$source" rev-parse HEAD 2>/dev/null) || {
    echo "reproducible.sh: $source is no git checkout; nothing to clone"
    exit 77
}
one="$work/one/life"
other="$work/another/folder/life-too"
clones="$one $other"
if [ "$(git -C "$packaged" rev-parse -q --verify HEAD 2>/dev/null)" = "$commit" ] &&
    a=$(ls "$packaged"/build/life_*.deb 2>/dev/null); then
    clones=$other
else
    echo "reproducible.sh: note: the source tree has changes; this checks the last commit, in two clones"
fi

rm -rf "$work"
for clone in $clones; do
    mkdir -p "$(dirname "$clone")"
    git clone -q --no-checkout "$source" "$clone"
    git -C "$clone" checkout -q --detach "$commit"
done

# One after the other, so that the clock has moved on between them: a time stamp that leaks in
# shows. Each is a make of its own, not a part of the make that may be running these tests.
# The build folders are named, for a make that runs these tests may have set them otherwise.
for clone in $clones; do
    env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -s -C "$clone" BUILD=build DEB_BUILD=build/deb deb \
        >"$clone.log" 2>&1 ||
        { cat "$clone.log"; fail "make deb failed in $clone"; }
done

[ "$clones" = "$other" ] || a=$(ls "$one"/build/life_*.deb)
b=$(ls "$other"/build/life_*.deb)
if ! cmp "$a" "$b"; then
    for x in a b; do
        mkdir "$work/$x"
        eval deb=\$$x
        (cd "$work/$x" && ar x "$deb" && mkdir data && tar -xf data.tar.* -C data)
    done
    for part in "$work"/a/*; do
        [ -f "$part" ] || continue
        cmp -s "$part" "$work/b/${part##*/}" || echo "reproducible.sh: ${part##*/} differs" >&2
    done
    diff -r "$work/a/data" "$work/b/data" >&2 || true
    fail "two builds of commit $commit differ"
fi
echo "reproducible.sh: $(basename "$a") twice, the same bytes: $(sha256sum <"$a" | cut -c1-16)..."

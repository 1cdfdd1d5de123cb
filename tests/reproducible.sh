#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the .deb with `make deb` in two clean clones of the last commit, at paths of different
# lengths and at different times, and checks that the two packages are the same to the byte.
# usage: reproducible.sh SOURCE WORKDIR; status 77 (skipped) when SOURCE is no git checkout.
set -eu
source=$1 work=$2

fail() {
    echo "reproducible.sh: $*" >&2
    exit 1
}

commit=$(git -C "$source" rev-parse HEAD 2>/dev/null) || {
    echo "reproducible.sh: $source is no git checkout; nothing to clone"
    exit 77
}
if [ -n "$(git -C "$source" status --porcelain --untracked-files=no)" ]; then
    echo "reproducible.sh: note: this checks the last commit, not the changes since"
fi

rm -rf "$work"
one="$work/one/life"
other="$work/another/folder/life-too"
for clone in "$one" "$other"; do
    mkdir -p "$(dirname "$clone")"
    git clone -q --no-checkout "$source" "$clone"
    git -C "$clone" checkout -q --detach "$commit"
done

# One after the other, so that the clock has moved on between them: a time stamp that leaks in
# shows. Each is a make of its own, not a part of the make that may be running these tests.
# The build folders are named, for a make that runs these tests may have set them otherwise.
for clone in "$one" "$other"; do
    env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -s -C "$clone" BUILD=build DEB_BUILD=build/deb deb \
        >"$clone.log" 2>&1 ||
        { cat "$clone.log"; fail "make deb failed in $clone"; }
done

a=$(ls "$one"/build/life_*.deb) b=$(ls "$other"/build/life_*.deb)
if ! cmp "$a" "$b"; then
    for clone in "$one" "$other"; do
        mkdir "$clone.x"
        (cd "$clone.x" && ar x "$(ls "$clone"/build/life_*.deb)" && mkdir data && tar -xf data.tar.* -C data)
    done
    for part in "$one".x/*; do
        [ -f "$part" ] || continue
        cmp -s "$part" "$other.x/${part##*/}" || echo "reproducible.sh: ${part##*/} differs" >&2
    done
    diff -r "$one.x/data" "$other.x/data" >&2 || true
    fail "two builds of commit $commit differ"
fi
echo "reproducible.sh: $(basename "$a") twice, the same bytes: $(sha256sum <"$a" | cut -c1-16)..."

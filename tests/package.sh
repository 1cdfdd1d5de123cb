#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the .deb with `make deb` and holds it to Debian's standard: lintian finds no error or
# warning; the copyright file, changelog and compressed man pages are there and say what they
# should; it holds exactly what `make install` puts down, and `make uninstall` takes all of that
# away; it depends on Allegro, libspng, Xlib and the picture libraries; and its own lifeseed,
# unpacked, draws from its own collection, by path and by name, the seed that the build draws, and
# lists all of it.
# usage: package.sh SOURCE BUILD WORKDIR
set -eu
source=$1 build=$2 work=$3

fail() {
    echo "package.sh: $*" >&2
    exit 1
}

rm -rf "$work"
mkdir -p "$work"
# A source tree that its last commit holds whole is packaged from a clone of that commit, built as
# reproducible.sh builds its own clone, which it then holds to the same bytes; a tree with changes
# no commit has, from the tree itself, in a build folder of this test's.
tree=$source debbuild=$work/build
if git -C "$source" rev-parse -q --verify HEAD >/dev/null && [ -z "$(git -C "$source" status --porcelain)" ]; then
    tree=$work/clone/life debbuild=$work/clone/life/build
    git clone -q --no-checkout "$source" "$tree"
    git -C "$tree" checkout -q --detach "$(git -C "$source" rev-parse HEAD)"
fi

# make TARGET in that tree with build folder BUILD: a make of its own, not a part of the make
# that may be running these tests.
srcmake() {
    env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -s -C "$tree" BUILD="$2" DEB_BUILD="$2/deb" "$1"
}

srcmake deb "$debbuild" >"$work/deb.log" 2>&1 || { cat "$work/deb.log"; fail "make deb failed"; }
deb=$(ls "$debbuild"/life_*.deb)
version=$(dpkg-deb -f "$deb" Version)

lintian -I --pedantic "$deb" >"$work/lintian.log" 2>&1 || true
cat "$work/lintian.log"
# Errors and warnings, and any hardening Debian builds with but this package lacks. lintian finds
# fortified calls by the glibc __*_chk functions they become; clang makes none of the printf
# family, which is all that lifeseed would have, so under clang that one finding is no fault.
faults=$(grep -E '^[EW]: |hardening-' "$work/lintian.log" || true)
if grep -qs 'CMAKE_CXX_COMPILER_ID "Clang"' "$debbuild"/deb/CMakeFiles/*/CMakeCXXCompiler.cmake; then
    faults=$(echo "$faults" | grep -v 'hardening-no-fortify-functions' || true)
fi
[ -z "$faults" ] || fail "lintian finds these faults: $faults"

depends=$(dpkg-deb -f "$deb" Depends)
for lib in liballegro4.4 libspng0 libx11-6 libjpeg62-turbo libgif7 libwebp7 libheif1 libtiff6; do
    case "$depends, " in
    *"$lib "* | *"$lib,"*) ;;
    *) fail "Depends lacks $lib: $depends" ;;
    esac
done

root="$work/root"
dpkg-deb -x "$deb" "$root"
for f in games/life games/lifeseed share/man/man6/life.6.gz share/man/man6/lifeseed.6.gz \
    share/doc/life/copyright share/doc/life/changelog.gz share/games/life/default.manifest \
    share/games/life/glider.rle share/games/life/pulsar.rle share/games/life/life.bmp; do
    [ -f "$root/usr/$f" ] || fail "/usr/$f is not in the package"
done

# The menu entry: valid, starting the package's life in the folder of its default seed, with the
# icon at every hicolor size and as an SVG; each size is the default seed's pulsar with a dead cell
# around it, cell for cell, in squares of whole pixels centred on white.
entry="$root/usr/share/applications/life.desktop"
[ -f "$entry" ] || fail "/usr/share/applications/life.desktop is not in the package"
desktop-file-validate "$entry" || fail "desktop-file-validate finds fault with life.desktop"
key() { sed -n "s/^$1=//p" "$entry"; }
[ "$(key Exec)" = /usr/games/life ] || fail "life.desktop starts $(key Exec), not /usr/games/life"
[ "$(key Path)" = /usr/share/games/life ] || fail "life.desktop starts in $(key Path)"
[ "$(key Categories)" = "Game;Simulation;" ] || fail "life.desktop is in $(key Categories)"
[ "$(key Icon)" = life ] || fail "life.desktop names the icon $(key Icon)"
icons="$root/usr/share/icons/hicolor"
[ -f "$icons/scalable/apps/life.svg" ] || fail "the icon has no SVG"
place=$(sed -n 's/^pulsar\.rle@\([0-9]*\),\([0-9]*\)$/\1 \2/p' "$source/seeds/default.manifest")
[ -n "$place" ] || fail "seeds/default.manifest places no pulsar.rle"
set -- $place
convert "$build/life.bmp" -crop "15x15+$(($1 - 1))+$(($2 - 1))" -colorspace gray -depth 8 gray:"$work/pulsar"
for size in 16 22 24 32 48 64 128 256; do
    png="$icons/${size}x$size/apps/life.png"
    [ "$(identify -format %wx%h "$png" 2>/dev/null)" = "${size}x$size" ] || fail "no ${size}x$size icon"
    cell=$((size / 15)) margin=$((size % 15 / 2))
    convert "$png" -crop "$((cell * 15))x$((cell * 15))+$margin+$margin" -sample 15x15 -colorspace gray \
        -depth 8 gray:"$work/icon"
    cmp -s "$work/icon" "$work/pulsar" || fail "the ${size}x$size icon is not the default seed's pulsar"
done

# The copyright file: machine-readable, MIT (Expat, as Debian names it), the licence's own text.
copyright="$root/usr/share/doc/life/copyright"
head -n 1 "$copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' ||
    fail "the copyright file is not in Debian's machine-readable format"
holder=$(sed -n 's/^Copyright (c) //p' "$source/LICENSE")
grep -qx "Copyright: $holder" "$copyright" || fail "the copyright file does not name $holder"
grep -q '^License: Expat$' "$copyright" || fail "the copyright file names no MIT (Expat) licence"
sed -n '/^Permission is hereby granted/,$p' "$source/LICENSE" | sed 's/^$/./; s/^/ /' >"$work/licence"
sed -n '/^ Permission is hereby granted/,$p' "$copyright" | cmp -s - "$work/licence" ||
    fail "the copyright file's licence text is not LICENSE's"

# The changelog: the source's CHANGELOG, compressed, its latest entry this package's version.
changelog="$root/usr/share/doc/life/changelog.gz"
gzip -cd "$changelog" | cmp -s - "$source/CHANGELOG" || fail "changelog.gz is not the CHANGELOG"
gzip -cd "$changelog" >"$work/changelog"
logged=$(dpkg-parsechangelog -l "$work/changelog" -S Version)
[ "$logged" = "$version" ] || fail "the changelog's latest entry is $logged, the package $version"

# The man pages: compressed, and naming the paths the package installs, with every placeholder
# filled in.
for page in life lifeseed; do
    gzip -t "$root/usr/share/man/man6/$page.6.gz" || fail "$page.6.gz is not gzip data"
    text=$(gzip -cd "$root/usr/share/man/man6/$page.6.gz")
    case $text in
    *@[A-Z_]*@*) fail "$page.6 keeps a placeholder" ;;
    esac
    echo "$text" | grep -q "\"life $version\"" || fail "$page.6 does not give version $version"
    echo "$text" | grep -q '/usr/share/games/life/' || fail "$page.6 names no /usr/share/games/life/"
done
gzip -cd "$root/usr/share/man/man6/life.6.gz" | grep -q '^\.I /usr/share/games/life/life.bmp$' ||
    fail "life.6 does not name the packaged default seed"
find "$root" -path '*/man/*' -type f ! -name '*.gz' | grep . && fail "uncompressed man pages"
# lifeseed(6) documents every option that lifeseed --help lists, each on a .B, .BI or .BR line
# (where roff writes each - as \-).
for option in $("$root/usr/games/lifeseed" --help | sed -n 's/^  *\(-[-a-z]*\).*/\1/p'); do
    pattern=$(printf "%s\n" "$option" | sed 's/-/\\\\-/g')
    gzip -cd "$root/usr/share/man/man6/lifeseed.6.gz" | grep -qE "^\.B[IR]? $pattern( |\$)" ||
        fail "lifeseed(6) does not document $option"
done

cmp -s "$root/usr/share/games/life/life.bmp" "$build/life.bmp" || fail "the packaged default seed differs"
share="$root/usr/share/games/life"
"$root/usr/games/lifeseed" -o "$work/packaged.bmp" "$share/glider.rle@10,10" "$share/pulsar.rle"
"$build/lifeseed" -o "$work/built.bmp" "$share/glider.rle@10,10" "$share/pulsar.rle"
cmp -s "$work/packaged.bmp" "$work/built.bmp" || fail "the packaged lifeseed draws another seed"
# Unpacked anywhere, it finds its own collection by name (run in a folder of its own, where no file
# has a pattern's name), and lists every pattern of it.
mkdir "$work/names"
(cd "$work/names" && "$root/usr/games/lifeseed" -o named.bmp glider@10,10 pulsar)
cmp -s "$work/names/named.bmp" "$work/built.bmp" || fail "the packaged lifeseed's names draw another seed"
# Each entry's first line begins with its name; the lines indented below it are what it is.
listed=$("$root/usr/games/lifeseed" --list | grep -v '^ ' | cut -d ' ' -f 1 | tr '\n' ' ')
held=$(cd "$share" && LC_ALL=C ls *.rle | sed 's/\.rle$//' | tr '\n' ' ')
[ "$listed" = "$held" ] || fail "the packaged lifeseed lists $listed, its collection holds $held"

# make install of the package's build puts down the package's files, and make uninstall removes
# them all, with life's own folders; the folders it shares with other programs stay.
staged="$work/staged"
DESTDIR="$staged" srcmake install "$debbuild/deb" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; fail "make install failed"; }
(cd "$root" && find . -type f | sort) >"$work/packaged.txt"
(cd "$staged" && find . -type f | sort) >"$work/installed.txt"
diff "$work/packaged.txt" "$work/installed.txt" || fail "make install and the package differ"
DESTDIR="$staged" srcmake uninstall "$debbuild/deb" >"$work/uninstall.log" 2>&1 ||
    { cat "$work/uninstall.log"; fail "make uninstall failed"; }
left=$(cd "$staged" && find . ! -type d)
[ -z "$left" ] || fail "make uninstall leaves $left"
for folder in usr/share/games/life usr/share/doc/life; do
    [ ! -e "$staged/$folder" ] || fail "make uninstall leaves /$folder"
done
[ -d "$staged/usr/share/man/man6" ] || fail "make uninstall removes a shared folder"

echo "package.sh: $(basename "$deb"), lintian clean, Depends: $depends"

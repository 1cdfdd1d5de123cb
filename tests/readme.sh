#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs the README's example commands against the built lifeseed, and checks the relative links of
# the README and of doc/*.md, so that neither drifts from the program and the tree.
# usage: readme.sh SOURCE LIFESEED PHOTOGRAPH DEFAULTSEED
#
# An example is a line of a block fenced as ```sh in README.md that runs build/lifeseed (a line
# ending in \ goes on with the next). Each runs with sh -c in a folder of its own, holding
# build/lifeseed (the built one), the source tree's seeds/ and doc/, photo.jpg (the photograph
# that PHOTOGRAPH renders) and p.rle (a glider). It must exit with 0 and leave a seed, a file that
# begins as a BMP does, and a preview that begins as a GIF does for each --preview; one that asks
# for --list, --help, --version or --report must print something instead of a seed, and one that
# writes none (-n) leave no BMP. An example whose comment is "= build/life.bmp" must write DEFAULTSEED's very bytes.
# Other lines of those blocks (build/life, which needs a display) are not run.
set -eu
source=$1 lifeseed=$2 photograph=$3 defaultseed=$4

failures=0
fail() {
    echo "readme.sh: $*" >&2
    failures=$((failures + 1))
}

work=$(mktemp -d "${TMPDIR:-/tmp}/readme.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM HUP

# The examples, one a line, continuations joined.
awk '
    /^```sh[ \t]*$/ { inside = 1; next }
    /^```/ { inside = 0; next }
    inside {
        line = held $0
        if (sub(/\\$/, "", line)) { held = line; next }
        held = ""
        if (line ~ /build\/lifeseed/) print line
    }
' "$source/README.md" >"$work/examples"
[ -s "$work/examples" ] || fail "README.md holds no example (a line running build/lifeseed in a \`\`\`sh block)"

"$photograph" "$work/photo.jpg" || fail "$photograph could not render photo.jpg"
printf '#N Glider\nx = 3, y = 3, rule = B3/S23\nbob$2bo$3o!\n' >"$work/p.rle"

n=0
while IFS= read -r example; do
    n=$((n + 1))
    dir=$work/$n
    mkdir -p "$dir/build"
    ln -s "$lifeseed" "$dir/build/lifeseed"
    ln -s "$source/seeds" "$dir/seeds"
    ln -s "$source/doc" "$dir/doc"
    cp "$work/photo.jpg" "$work/p.rle" "$dir/"
    status=0
    (cd "$dir" && sh -c "$example" </dev/null >"$work/out" 2>"$work/err") || status=$?
    if [ "$status" -ne 0 ]; then
        fail "example $n exited with $status: $example
$(cat "$work/err")"
        continue
    fi
    seeds=$(cd "$dir" && find . -path ./build -prune -o -type f ! -name photo.jpg ! -name p.rle -print)
    case $example in
    *--list* | *--help* | *--version* | *--report*)
        [ -s "$work/out" ] || fail "example $n printed nothing: $example"
        ;;
    esac
    case $example in
    *--list* | *--help* | *--version*)
        [ -z "$seeds" ] || fail "example $n left files ($seeds): $example"
        continue
        ;;
    esac
    previews=
    for seed in $seeds; do
        case $seed in
        *.gif)
            previews=yes
            [ "$(head -c 4 "$dir/$seed")" = GIF8 ] || fail "example $n left $seed, which is not a GIF: $example"
            ;;
        *)
            case $example in
            *" -n "* | *--dry-run*) fail "example $n wrote $seed with no seed asked for: $example" ;;
            esac
            [ "$(head -c 2 "$dir/$seed")" = BM ] || fail "example $n left $seed, which is not a BMP: $example"
            ;;
        esac
    done
    case $example in
    *--preview*) [ -n "$previews" ] || fail "example $n left no preview: $example" ;;
    esac
    case $example in
    *" -n "* | *--dry-run*) continue ;;
    esac
    if [ -z "$(echo "$seeds" | grep -v '\.gif$')" ]; then
        fail "example $n left no seed: $example"
        continue
    fi
    case $example in
    *"# = build/life.bmp"*)
        for seed in $seeds; do
            cmp -s "$dir/$seed" "$defaultseed" || fail "example $n wrote $seed, not the default seed: $example"
        done
        ;;
    esac
done <"$work/examples"

# A heading's anchor as GitHub makes it: lower case, punctuation but - and _ dropped, blanks to -.
anchors() {
    sed -n 's/^#\{1,6\} \{1,\}//p' "$1" | tr 'A-Z' 'a-z' | sed 's/[^a-z0-9 _-]//g; s/ /-/g'
}

# Every relative link and picture of the README and of doc/ names a file, and its #anchor a heading.
for page in "$source/README.md" "$source"/doc/*.md; do
    folder=$(dirname "$page")
    # Code spans are left out: [@X,Y](:MODIFIER) there is grammar, not a link.
    sed 's/`[^`]*`//g' "$page" >"$work/page"
    { grep -o '](\([^)]*\))' "$work/page" | sed 's/^](//; s/)$//'; grep -o 'src="[^"]*"' "$work/page" | sed 's/^src="//; s/"$//'; } |
        while IFS= read -r target; do
            case $target in http://* | https://* | mailto:*) continue ;; esac
            file=${target%%#*}
            anchor=
            case $target in *'#'*) anchor=${target#*#} ;; esac
            path=$folder/$file
            [ -n "$file" ] || path=$page
            if [ ! -e "$path" ]; then
                echo "${page#"$source"/}: a link to $target, which does not exist"
            elif [ -n "$anchor" ] && { [ "${path%.md}" = "$path" ] || ! anchors "$path" | grep -qx -- "$anchor"; }; then
                echo "${page#"$source"/}: a link to $target, whose heading does not exist"
            fi
        done
done >"$work/links"
if [ -s "$work/links" ]; then
    fail "broken links:
$(cat "$work/links")"
fi

[ "$failures" -eq 0 ] || exit 1
echo "readme.sh: $n examples of the README ran, and every link of the README and doc/ holds"

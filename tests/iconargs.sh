#!/bin/sh
# SPDX-License-Identifier: MIT
# lifeicon's numbers, a table of them: each whole and in its range is taken, anything else refused
# by name (as atoi would not: it took "12x" as 12 and "x" as 0).
# usage: iconargs.sh LIFEICON SEED WORKDIR
set -eu
lifeicon=$1 seed=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
failed=0
# X Y SIDE SIZE, and what lifeicon says: nothing (it draws the icon), or its message.
while IFS='|' read -r x y side size want; do
    status=0
    "$lifeicon" "$seed" "$x" "$y" "$side" "$work/icons" "$size" 2>"$work/err" || status=$?
    said=$(cat "$work/err")
    if [ -z "$want" ]; then
        [ $status = 0 ] && [ -f "$work/icons/${size}x$size/apps/life.png" ] || {
            echo "iconargs.sh: '$x' '$y' '$side' '$size': status $status, $said" >&2
            failed=1
        }
    elif [ $status != 1 ] || [ "$said" != "lifeicon: $want" ]; then
        echo "iconargs.sh: '$x' '$y' '$side' '$size': status $status, '$said', not '$want'" >&2
        failed=1
    fi
done <<'TABLE'
0|0|15|16|
305|225|15|256|
12x|0|15|16|12x 0 15: not a square on a seed
x|0|15|16|x 0 15: not a square on a seed
|0|15|16| 0 15: not a square on a seed
0|-1|15|16|0 -1 15: not a square on a seed
0|0|0|16|0 0 0: not a square on a seed
0|0|1025|16|0 0 1025: not a square on a seed
99999999999999999999|0|15|16|99999999999999999999 0 15: not a square on a seed
0|0|15|14|14: not a size from SIDE to 1024 pixels
0|0|15|1025|1025: not a size from SIDE to 1024 pixels
0|0|15|32px|32px: not a size from SIDE to 1024 pixels
0|0|15| 32| 32: not a size from SIDE to 1024 pixels
TABLE
exit $failed

#!/bin/sh
# RoomSymbols.sh <nm> <archive> <needed> <defined>
# Lists, sorted, the symbols a room's archive needs from outside itself and those it
# defines of its own (not a shared inline or template copy). Each archive is read once
# here; the checks of every room compare these lists (CheckRoomUses.sh).
set -eu
nm=$1 archive=$2 needed=$3 defined=$4
"$nm" --undefined-only --extern-only "$archive" | awk '$1 == "U" { print $2 }' | sort -u >"$needed.tmp"
"$nm" --defined-only --extern-only "$archive" | awk 'NF == 3 && $2 ~ /^[TDBR]$/ { print $3 }' | sort -u >"$defined.tmp"
mv "$needed.tmp" "$needed"
mv "$defined.tmp" "$defined"

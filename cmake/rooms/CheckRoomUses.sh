#!/bin/sh
# CheckRoomUses.sh <nm> <stamp> <room> <archive> [<other room>=<archive> ...]
# Fails when the room's archive needs a symbol that one of the other rooms defines of
# its own (not a shared inline or template copy). The other rooms are those the room
# does not name: a room calls the rooms it names, never a room it reaches only through
# them, which its link check (linked with the rooms it names and theirs) lets pass.
set -eu
nm=$1 stamp=$2 room=$3 archive=$4
shift 4
needed=$(mktemp)
trap 'rm -f "$needed"' EXIT
"$nm" --undefined-only --extern-only "$archive" | awk '$1 == "U" { print $2 }' | sort -u >"$needed"
status=0
for other in "$@"; do
  found=$("$nm" --defined-only --extern-only "${other#*=}" |
    awk 'NF == 3 && $2 ~ /^[TDBR]$/ { print $3 }' | sort -u | comm -12 "$needed" -)
  if [ -n "$found" ]; then
    echo "$room calls ${other%%=*}, which it does not name; name it in ROOMS or READS, or call a room it names:"
    echo "$found" | c++filt | sed 's/^/  /'
    status=1
  fi
done
[ "$status" -eq 0 ] && touch "$stamp"
exit "$status"

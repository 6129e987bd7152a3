#!/bin/sh
# CheckRoomUses.sh <stamp> <room> <needed> [<other room>=<defined> ...]
# Fails when the room needs a symbol that one of the other rooms defines of its own;
# the lists come from RoomSymbols.sh. The other rooms are those the room does not
# name: a room calls the rooms it names, never a room it reaches only through them,
# which its link check (linked with the rooms it names and theirs) lets pass.
set -eu
stamp=$1 room=$2 needed=$3
shift 3
status=0
for other in "$@"; do
  found=$(comm -12 "$needed" "${other#*=}")
  if [ -n "$found" ]; then
    echo "$room calls ${other%%=*}, which it does not name; name it in ROOMS or READS, or call a room it names:"
    echo "$found" | c++filt | sed 's/^/  /'
    status=1
  fi
done
[ "$status" -eq 0 ] && touch "$stamp"
exit "$status"

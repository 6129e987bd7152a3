#!/bin/sh
# Fails when a file of the target operations includes a header with which repository
# statements are composed: the target operations read repository rows through the
# repository's readers alone (RepositoryAccess/IndexRows.h, ViewReplicationRows.h and
# the like), so that a rule of those statements holds in one place.
folder=$1
found=$(grep -rn -E '#include "(RepositoryAccess/)?(MetaStatement|MetaRowLoop|StoredTextColumn|StoredValueCheck)\.h"' "$folder") ||
  [ $? -eq 1 ] || { echo "$folder could not be read"; exit 1; }
if [ -n "$found" ]; then
  echo "These files of the target operations compose repository statements; read those rows through a"
  echo "repository reader instead:"
  echo "$found"
  exit 1
fi

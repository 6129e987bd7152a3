#!/usr/bin/env bash
# Creates the repository tables of schema/ in a SQLite file and, when given, a
# PostgreSQL database. Files run in name order; "*-postgres.sql" files run on
# PostgreSQL only.
#
#   load-schema.sh <sqlite-file> [<psql connection options...>]
set -euo pipefail

[ $# -ge 1 ] || { echo "usage: $0 <sqlite-file> [psql options...]" >&2; exit 1; }
schema_dir=$(cd "$(dirname "$0")/schema" && pwd)
sqlite_file=$1
shift

for file in "$schema_dir"/*.sql; do
  case $file in
    *-postgres.sql) ;;
    # A file being made has nothing to lose yet: no sync per statement.
    *) sqlite3 -bail -cmd "PRAGMA synchronous=OFF" "$sqlite_file" <"$file" ;;
  esac
done

if [ $# -gt 0 ]; then
  for file in "$schema_dir"/*.sql; do
    psql -q -v ON_ERROR_STOP=1 "$@" -f "$file" >/dev/null
  done
fi

#!/usr/bin/env bash
# Starts and stops the throw-away test databases: a SQLite3 ODBC data source and a
# PostgreSQL cluster on a free loopback port, both named in a test odbc.ini.
#
#   testenv.sh start <dir> [lanes]   (re)creates everything under <dir> and starts PostgreSQL
#   testenv.sh stop  <dir>            stops PostgreSQL and removes its cluster
#
# Tests point ODBCINI at <dir>/odbc.ini and ODBCSYSINI at <dir> (odbcinst.ini).
# Each of the lanes (none by default) is a copy of both databases of its own, in
# <dir>/lane<n>/ with the same data source names: tests that ctest runs side by side
# each take a lane, so that none sees another's rows or waits for its locks.
# Each driver entry names the i386 driver under Driver and the x86-64 one under
# Driver64: unixODBC's 64-bit driver manager reads Driver64 first, the i386 one
# knows only Driver, so the program and the i386 ODBC server it starts each load
# a driver of their own architecture from the same data sources.
# PostgreSQL refuses to run as root, so under root the cluster belongs to an
# unprivileged system user (VXL_TESTENV_USER, default "vxltest"), made when missing.
set -euo pipefail

readonly PG_USER_NAME=vxl_test
readonly PG_PASSWORD=vxl_test_pw
readonly PG_DATABASE=vxltest
readonly SQLITE_DSN=VxlTestSqlite
readonly PG_DSN=VxlTestPostgres
readonly PG_CURSOR_DSN=VxlTestPostgresCursor
# An empty database of another character set than the cluster's (EUC_TW, in which
# a name's bytes differ from UTF-8's), for the tests of names the server counts in it.
readonly PG_OTHER_ENCODING_DSN=VxlTestPostgresEucTw
readonly SQLITE_STEP_DSN=VxlTestSqliteStep

die() { echo "testenv: $*" >&2; exit 1; }

[ $# -eq 2 ] || [ $# -eq 3 ] || die "usage: $0 start <dir> [lanes] | stop <dir>"
action=$1
mkdir -p "$2"
dir=$(cd "$2" && pwd)
lanes=${3:-0}
[[ $lanes =~ ^[0-9]+$ ]] || die "lanes must be a number, not '$lanes'"
# The cluster lives in the build tree when its owner can reach it there, else in a
# private folder under /tmp whose path the build tree keeps.
pgdir=$dir/pg
[ -f "$dir/pg-location" ] && pgdir=$(cat "$dir/pg-location")

pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -n "$pg_bin" ] || die "PostgreSQL server binaries not found under /usr/lib/postgresql"

if [ "$(id -u)" -eq 0 ]; then
  run_user=${VXL_TESTENV_USER:-vxltest}
  if ! id -u "$run_user" >/dev/null 2>&1; then
    useradd --system --no-create-home --shell /usr/sbin/nologin "$run_user"
  fi
  as_db_user() { runuser -u "$run_user" -- "$@"; }
else
  run_user=$(id -un)
  as_db_user() { "$@"; }
fi

# A driver's shared object as the Debian package of that architecture installs it.
driver_path() {
  local package=$1 arch=$2 triplet=$3 file=$4 path
  path=$(dpkg -L "$package:$arch" 2>/dev/null | grep "/$file\$" | head -n 1 || true)
  [ -n "$path" ] || path=/usr/lib/$triplet/odbc/$file
  [ -f "$path" ] || die "$file not found (install $package:$arch)"
  echo "$path"
}

port_in_use() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

stop_cluster() {
  if [ -f "$pgdir/data/postmaster.pid" ]; then
    as_db_user "$pg_bin/pg_ctl" -D "$pgdir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$pgdir" "$dir"/lane[0-9]*
  rm -f "$dir/pg-location"
  pgdir=$dir/pg
}

start() {
  stop_cluster
  local sqlite_driver pg_driver sqlite_driver32 pg_driver32
  sqlite_driver=$(driver_path libsqliteodbc amd64 x86_64-linux-gnu libsqlite3odbc.so)
  pg_driver=$(driver_path odbc-postgresql amd64 x86_64-linux-gnu psqlodbcw.so)
  sqlite_driver32=$(driver_path libsqliteodbc i386 i386-linux-gnu libsqlite3odbc.so)
  pg_driver32=$(driver_path odbc-postgresql i386 i386-linux-gnu psqlodbcw.so)

  mkdir -p "$pgdir/socket" "$dir/sqlite"
  rm -f "$dir/sqlite/vxltest.db"
  chown -R "$run_user" "$pgdir"
  if ! as_db_user test -x "$pgdir"; then
    rm -rf "$pgdir"
    pgdir=$(mktemp -d /tmp/vxltest-pg.XXXXXX)
    mkdir -p "$pgdir/socket"
    chown -R "$run_user" "$pgdir"
    echo "$pgdir" >"$dir/pg-location"
  fi
  printf '%s\n' "$PG_PASSWORD" >"$pgdir/pwfile"
  chown "$run_user" "$pgdir/pwfile"

  as_db_user "$pg_bin/initdb" -D "$pgdir/data" -U "$PG_USER_NAME" --pwfile="$pgdir/pwfile" \
    --auth=scram-sha-256 --encoding=UTF8 --locale=C.UTF-8 >"$pgdir/initdb.log" 2>&1 \
    || { cat "$pgdir/initdb.log" >&2; die "initdb failed"; }

  local port started=
  for port in $(seq 25432 25532); do
    port_in_use "$port" && continue
    if as_db_user "$pg_bin/pg_ctl" -D "$pgdir/data" -l "$pgdir/server.log" -w -t 30 \
         -o "-c listen_addresses=127.0.0.1 -p $port -k $pgdir/socket -c fsync=off -c max_connections=$((100 + 20 * lanes))" start >/dev/null; then
      started=$port
      break
    fi
  done
  [ -n "$started" ] || { cat "$pgdir/server.log" >&2 || true; die "PostgreSQL did not start"; }

  PGPASSWORD=$PG_PASSWORD as_db_user "$pg_bin/psql" -q -h 127.0.0.1 -p "$started" -U "$PG_USER_NAME" \
    -d postgres -c "CREATE DATABASE $PG_DATABASE" >/dev/null
  # The test user's password as a SCRAM secret of one iteration instead of 4,096: every
  # login still proves the password, but no longer costs the server and the client
  # (the i386 one emulated) thousands of hashes. Tests log in thousands of times.
  PGPASSWORD=$PG_PASSWORD as_db_user "$pg_bin/psql" -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$started" \
    -U "$PG_USER_NAME" -d postgres >/dev/null <<SQL
CREATE EXTENSION pgcrypto;
DO \$\$
DECLARE
  salt bytea := gen_random_bytes(16);
  salted bytea := hmac(salt || '\\x00000001'::bytea, convert_to('$PG_PASSWORD', 'UTF8'), 'sha256');
BEGIN
  EXECUTE format('ALTER ROLE %I PASSWORD %L', '$PG_USER_NAME',
    'SCRAM-SHA-256\$1:' || encode(salt, 'base64') || '\$'
    || encode(digest(hmac(convert_to('Client Key', 'UTF8'), salted, 'sha256'), 'sha256'), 'base64') || ':'
    || encode(hmac(convert_to('Server Key', 'UTF8'), salted, 'sha256'), 'base64'));
END
\$\$;
DROP EXTENSION pgcrypto;
SQL

  # The repository tables, in both databases.
  PGPASSWORD=$PG_PASSWORD "$(dirname "$0")/../repository/load-schema.sh" "$dir/sqlite/vxltest.db" \
    -h 127.0.0.1 -p "$started" -U "$PG_USER_NAME" -d "$PG_DATABASE" \
    || die "loading the repository schema failed"
  # dblink in the test database, and so in each lane's copy of it: through it a
  # test looks at another database of the cluster for what must not have reached it.
  PGPASSWORD=$PG_PASSWORD as_db_user "$pg_bin/psql" -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$started" \
    -U "$PG_USER_NAME" -d "$PG_DATABASE" -c "CREATE EXTENSION dblink" >/dev/null \
    || die "dblink is missing (Debian's postgresql package ships it)"

  # DontDLClose keeps a driver loaded after its last connection, so that the leak
  # checker of the memory-checked build can still name the driver's own allocations.
  cat >"$dir/odbcinst.ini" <<INI
[VxlTest SQLite3]
Description=SQLite3 ODBC driver for the VxlSQL tests
Driver=$sqlite_driver32
Driver64=$sqlite_driver
DontDLClose=1

[VxlTest PostgreSQL Unicode]
Description=PostgreSQL Unicode ODBC driver for the VxlSQL tests
Driver=$pg_driver32
Driver64=$pg_driver
DontDLClose=1
INI
  write_data_sources "$dir" "$PG_DATABASE" "$started"

  # The lanes: copies of the freshly loaded databases, made before any test writes;
  # each database with its empty one of the other character set.
  local lane copies="" other="ENCODING 'EUC_TW' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0"
  copies+="CREATE DATABASE ${PG_DATABASE}_euctw $other;"$'\n'
  for lane in $(seq 1 "$lanes"); do
    mkdir -p "$dir/lane$lane/sqlite"
    cp "$dir/sqlite/vxltest.db" "$dir/lane$lane/sqlite/vxltest.db"
    cp "$dir/odbcinst.ini" "$dir/lane$lane/odbcinst.ini"
    copies+="CREATE DATABASE ${PG_DATABASE}_lane$lane TEMPLATE $PG_DATABASE;"$'\n'
    copies+="CREATE DATABASE ${PG_DATABASE}_lane${lane}_euctw $other;"$'\n'
    write_data_sources "$dir/lane$lane" "${PG_DATABASE}_lane$lane" "$started"
  done
  # Each statement of a script read from standard input commits on its own, as
  # CREATE DATABASE must.
  printf '%s' "$copies" | PGPASSWORD=$PG_PASSWORD as_db_user "$pg_bin/psql" -q -v ON_ERROR_STOP=1 \
    -h 127.0.0.1 -p "$started" -U "$PG_USER_NAME" -d postgres >/dev/null
  echo "testenv: $SQLITE_DSN, $SQLITE_STEP_DSN, $PG_DSN, $PG_CURSOR_DSN and $PG_OTHER_ENCODING_DSN" \
    "(PostgreSQL on 127.0.0.1:$started)" \
    "ready in $dir and its $lanes lanes"
}

# write_data_sources <folder> <PostgreSQL database> <port>: the folder's odbc.ini,
# over the SQLite file in <folder>/sqlite and the PostgreSQL database given.
write_data_sources() {
  local folder=$1 database=$2 port=$3
  cat >"$folder/odbc.ini" <<INI
[$SQLITE_DSN]
Driver=VxlTest SQLite3
Database=$folder/sqlite/vxltest.db
Timeout=5000

# The same database stepped a row at a time as the rows are fetched, where the
# default reads a whole result when its statement runs.
[$SQLITE_STEP_DSN]
Driver=VxlTest SQLite3
Database=$folder/sqlite/vxltest.db
Timeout=5000
StepAPI=1

# The test cluster offers neither TLS nor GSSAPI: asking for them first costs each
# login a round trip, and the i386 driver's emulated libraries their start.
[$PG_DSN]
Driver=VxlTest PostgreSQL Unicode
Servername=127.0.0.1
Port=$port
Database=$database
SSLMode=disable
pqopt=gssencmode=disable

# The same database read through a server-side cursor, 10,000 rows a time.
[$PG_CURSOR_DSN]
Driver=VxlTest PostgreSQL Unicode
Servername=127.0.0.1
Port=$port
Database=$database
SSLMode=disable
pqopt=gssencmode=disable
UseDeclareFetch=1
Fetch=10000

[$PG_OTHER_ENCODING_DSN]
Driver=VxlTest PostgreSQL Unicode
Servername=127.0.0.1
Port=$port
Database=${database}_euctw
SSLMode=disable
pqopt=gssencmode=disable
INI
}

case $action in
  start) start ;;
  stop) stop_cluster ;;
  *) die "usage: $0 start <dir> [lanes] | stop <dir>" ;;
esac

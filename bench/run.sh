#!/usr/bin/env bash
# Benchmarks VxlSQL's road against the tools people use instead, side by side in
# one hyperfine run per workload, and prints the medians and their ratios.
#
#   bench/run.sh [--quick]
#
#   W1   SELECT * FROM t on a SQLite file (StepAPI=1), text columns TEXT and VARCHAR(n)
#   W2   the same rows in PostgreSQL (psqlODBC, UseDeclareFetch=1, Fetch=10000)
#   INS  a block of 1,000 single-row INSERTs
#   UP   a block of one statement (start-up)
#   W3   four columns bound as SQL_C_DEFAULT[64] (id, big, name, phrase) from W1 VARCHAR and W2
#   W4   a BLOB/BYTEA of 40 bytes bound as SQL_C_BINARY[16], cut in every row, on both databases
#   EXP  an export of 2 x BENCH_ROWS rows of W1 VARCHAR's ten columns through "32"
# W1 and W2 also run odbc-bridge, the floor program's loop through the project's
# shared-memory back end with the x86-64 server (bridge-64), with the i386 server
# (bridge-32, VxlSQL's "32" path without its repository reads) and through its
# in-process back end (inprocess): the bridge's own cost, without and with the
# emulator. EXP runs VxlSQL "32", bridge-32 and the i386 floor program.
# W3 and W4 run odbc-bridge alone, and also another build's (bridge-64-base) when
# BENCH_BASE_BIN names that build's bin folder, for the ratio between the two.
# plus VxlSQL's peak resident memory at BENCH_ROWS and 4 x BENCH_ROWS rows, and a
# check that VxlSQL's W1 data lines equal those of the sqlite3 shell.
#
# Settings (environment): BENCH_ROWS (1000000; --quick 100000), BENCH_RUNS (hyperfine
# runs per command, 3; --quick 2), BENCH_BUILD_DIR (build), BENCH_DIR (<build>/bench),
# BENCH_BASE_BIN (none).
# Needs the packages of tools/install-deps.sh (hyperfine, time among them).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
rows=${BENCH_ROWS:-1000000}
runs=${BENCH_RUNS:-3}
if [ "${1:-}" = --quick ]; then
  rows=${BENCH_ROWS:-100000}
  runs=${BENCH_RUNS:-2}
elif [ $# -gt 0 ]; then
  echo "usage: $0 [--quick]" >&2
  exit 1
fi
big_rows=$((4 * rows))
build=${BENCH_BUILD_DIR:-$root/build}
dir=${BENCH_DIR:-$build/bench}
bin=$build/bin

readonly PG_USER=vxl_test PG_PASSWORD=vxl_test_pw PG_DATABASE=vxltest
readonly INSERT_STATEMENTS=1000

die() { echo "bench: $*" >&2; exit 1; }
step() { echo "== $*"; }

for tool in hyperfine isql sqlite3 psql /usr/bin/time; do
  command -v "$tool" >/dev/null || die "$tool not found; run tools/install-deps.sh first"
done

step "building VxlSQL and the ODBC servers in $build"
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target VxlSQL VxOdbcShmServer64 OdbcShmServer32 odbc-bridge >/dev/null
"$root/tools/testenv/testenv.sh" stop "$dir/env" >/dev/null 2>&1 || true
rm -rf "$dir"
mkdir -p "$dir/data" "$dir/out" "$dir/results"
floor_flags=(-O2 -std=c++20 -Wall -Wextra -Wshadow -Werror "$root/bench/OdbcFloor.cpp")
c++ "${floor_flags[@]}" -o "$dir/odbc-floor" -lodbc
# The same floor as an i386 program, run the way VxlSQL runs its i386 server: under
# qemu-i386 where the kernel cannot execute i386 programs.
c++ -m32 "${floor_flags[@]}" -o "$dir/odbc-floor-32" -L/usr/lib/i386-linux-gnu -lodbc
floor32=$dir/odbc-floor-32
usage_status=0
"$floor32" >/dev/null 2>&1 || usage_status=$?
[ "$usage_status" -eq 2 ] || floor32="qemu-i386 $floor32"

step "starting PostgreSQL"
"$root/tools/testenv/testenv.sh" start "$dir/env" >/dev/null
trap '"$root/tools/testenv/testenv.sh" stop "$dir/env" >/dev/null 2>&1 || true' EXIT
pg_port=$(sed -n 's/^Port=//p' "$dir/env/odbc.ini" | head -n 1)
[ -n "$pg_port" ] || die "no PostgreSQL port in $dir/env/odbc.ini"
pg() { PGPASSWORD=$PG_PASSWORD psql -q -X -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$pg_port" -U "$PG_USER" -d "$PG_DATABASE" "$@"; }

# ---------------------------------------------------------------------------------
# Data: 10 columns (3 integer, 2 real, 5 text); every tenth city is NULL. The reals
# are multiples of 1/4 and 1/1024, exact in binary, so every printer agrees on them.
# ---------------------------------------------------------------------------------
text_columns() { # <type of each text column: TEXT or VARCHAR>
  if [ "$1" = TEXT ]; then
    echo "name TEXT, code TEXT, city TEXT, phrase TEXT, day TEXT"
  else
    echo "name VARCHAR(16), code VARCHAR(8), city VARCHAR(12), phrase VARCHAR(40), day VARCHAR(10)"
  fi
}

make_sqlite_data() { # <file> <rows> <TEXT|VARCHAR>
  sqlite3 -bail "$1" <<SQL
CREATE TABLE t (id INTEGER, k INTEGER, big INTEGER, amount REAL, ratio REAL, $(text_columns "$3"));
WITH RECURSIVE n(id) AS (SELECT 1 UNION ALL SELECT id + 1 FROM n WHERE id < $2)
INSERT INTO t
SELECT id, id % 97, id * 1000003, (id % 100000) * 0.25, id / 1024.0,
       'name-' || id, printf('%08X', (id * 2654435761) % 4294967296),
       CASE WHEN id % 10 = 0 THEN NULL ELSE 'city-' || (id % 1000) END,
       substr('lorem ipsum dolor sit amet consectetur', 1 + id % 20),
       date('2020-01-01', '+' || (id % 3650) || ' days')
FROM n;
SQL
}

step "making the data: $rows rows (W1 TEXT, W1 VARCHAR, W2), $big_rows rows (memory)"
make_sqlite_data "$dir/data/w1-text.db" "$rows" TEXT
make_sqlite_data "$dir/data/w1-varchar.db" "$rows" VARCHAR
make_sqlite_data "$dir/data/w1-big.db" "$big_rows" VARCHAR
sqlite3 -bail "$dir/data/insert.db" 'CREATE TABLE ins (id INTEGER, name VARCHAR(20), amount REAL);'
sqlite3 -bail "$dir/data/w1-varchar.db" "CREATE TABLE blobs (id INTEGER, data BLOB);
  INSERT INTO blobs SELECT id, CAST(printf('%040d', id) AS BLOB) FROM t;"
pg <<SQL
CREATE TABLE t (id INTEGER PRIMARY KEY, k INTEGER, big BIGINT, amount DOUBLE PRECISION,
                ratio DOUBLE PRECISION, $(text_columns VARCHAR));
INSERT INTO t
SELECT id, id % 97, id::bigint * 1000003, (id % 100000) * 0.25, id / 1024.0,
       'name-' || id, lpad(upper(to_hex((id::bigint * 2654435761) % 4294967296)), 8, '0'),
       CASE WHEN id % 10 = 0 THEN NULL ELSE 'city-' || (id % 1000) END,
       substr('lorem ipsum dolor sit amet consectetur', 1 + id % 20),
       to_char(DATE '2020-01-01' + id % 3650, 'YYYY-MM-DD')
FROM generate_series(1, $rows) AS id;
VACUUM ANALYZE t;
CREATE TABLE blobs AS SELECT id, convert_to(lpad(id::text, 40, '0'), 'UTF8') AS data FROM t;
VACUUM ANALYZE blobs;
SQL

# ---------------------------------------------------------------------------------
# Data sources: the repository and the W1 files through the SQLite driver, W2 through
# psqlODBC. Driver= is the i386 driver (the 32-bit server), Driver64= the x86-64 one.
# ---------------------------------------------------------------------------------
cp "$dir/env/odbcinst.ini" "$dir/odbcinst.ini"
cat >"$dir/odbc.ini" <<INI
[BenchRepository]
Driver=VxlTest SQLite3
Database=$dir/repository.db
StepAPI=1

[BenchW1Text]
Driver=VxlTest SQLite3
Database=$dir/data/w1-text.db
StepAPI=1

[BenchW1Varchar]
Driver=VxlTest SQLite3
Database=$dir/data/w1-varchar.db
StepAPI=1

[BenchW1Big]
Driver=VxlTest SQLite3
Database=$dir/data/w1-big.db
StepAPI=1

[BenchInsert]
Driver=VxlTest SQLite3
Database=$dir/data/insert.db
StepAPI=1
SyncPragma=OFF

[BenchPostgres]
Driver=VxlTest PostgreSQL Unicode
Servername=127.0.0.1
Port=$pg_port
Database=$PG_DATABASE
Username=$PG_USER
Password=$PG_PASSWORD
UseDeclareFetch=1
Fetch=10000
INI
export ODBCINI=$dir/odbc.ini ODBCSYSINI=$dir

# ---------------------------------------------------------------------------------
# The repository: per data source and architecture one connection, its target, a
# stage table (object 100 + key, type 7) and the stage table's SQL block (200 + key).
# ---------------------------------------------------------------------------------
"$root/tools/repository/load-schema.sh" "$dir/repository.db"
road_key=0
add_road() { # <name> <dsn> <user> <password> <db type> <arch> <SELECT of the block's (line number, line)>
  road_key=$((road_key + 1))
  local key=$road_key
  sqlite3 -bail "$dir/repository.db" <<SQL
INSERT INTO vx_dbc_connect (dc_obj_key, dc_name, dc_type, dc_odbc_source, dc_extract_userid, dc_extract_pwd,
                            dc_work_dir, dc_db_type_ind, dc_attributes)
VALUES ($key, '$1', 'O', '$2', '$3', '$4', '$dir/out', $5, 'DataWarehouse;OdbcDsnArch~=02;$6;');
INSERT INTO vx_dbc_target (dt_target_key, dt_connect_key, dt_name) VALUES ($key, $key, '$1');
INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key, oo_target_key) VALUES (100 + $key, '$1', 7, $key);
INSERT INTO vx_stage_tab (st_obj_key, st_short_name, st_update_key) VALUES (100 + $key, '$1', 200 + $key);
INSERT INTO vx_pro_header (ph_obj_key, ph_name, ph_type, ph_connect_key) VALUES (200 + $key, '$1', 'B', $key);
INSERT INTO vx_pro_line (pl_obj_key, pl_line_no, pl_line) SELECT 200 + $key, * FROM ($7);
SQL
  eval "road_$1_$6=$((100 + key))"
}
one_line() { echo "SELECT 1, '$1'"; }
export_query="SELECT * FROM t LIMIT $((2 * rows))"
# Statement i is line 2i - 1, each but the last followed by the separator line.
insert_lines() {
  echo "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $INSERT_STATEMENTS)
        SELECT 2 * i - 1, 'INSERT INTO ins VALUES (' || i || ', ''row ' || i || ''', ' || (i * 0.5) || ')' FROM n
        UNION ALL SELECT 2 * i, '<EOS>' FROM n WHERE i < $INSERT_STATEMENTS"
}
for arch in 64 32; do
  add_road w1text BenchW1Text "" "" 1 "$arch" "$(one_line 'SELECT * FROM t')"
  add_road w1varchar BenchW1Varchar "" "" 1 "$arch" "$(one_line 'SELECT * FROM t')"
  add_road w1big BenchW1Big "" "" 1 "$arch" "$(one_line 'SELECT * FROM t')"
  add_road w2 BenchPostgres "$PG_USER" "$PG_PASSWORD" 7 "$arch" "$(one_line 'SELECT * FROM t ORDER BY id')"
  add_road insert BenchInsert "" "" 1 "$arch" "$(insert_lines)"
  add_road startup BenchW1Varchar "" "" 1 "$arch" "$(one_line 'SELECT 1')"
  add_road export BenchW1Big "" "" 1 "$arch" "$(one_line "$export_query")"
done
# isql runs the same statements, one a line.
sqlite3 "$dir/repository.db" "SELECT pl_line FROM vx_pro_line WHERE pl_obj_key = $((road_insert_64 + 100))
                              AND pl_line <> '<EOS>' ORDER BY pl_line_no" >"$dir/insert.sql"
echo 'SELECT * FROM t' >"$dir/w1.sql"
echo 'SELECT * FROM t ORDER BY id' >"$dir/w2.sql"

# The command that runs one road: VxlSQL <arch> <road> <output file>.
vxlsql() {
  local arch=$1 road=$2 output=$3 key
  key=$(eval echo "\$road_${road}_$arch")
  echo "$bin/VxlSQL BenchRepository bench bench '' 7 3 '' $output Update $key 7 $arch"
}

# ---------------------------------------------------------------------------------
# Correctness first: each road must succeed, and VxlSQL's W1 data lines must be the
# sqlite3 shell's. VxlSQL's file holds the statement line, the rows and a row-count
# line, each ended by CR LF.
# ---------------------------------------------------------------------------------
step "checking VxlSQL's W1 data lines against sqlite3 -separator TAB"
data_lines() { # <VxlSQL output file> -> its data lines, LF-ended
  local total crlf
  total=$(wc -l <"$1")
  crlf=$(grep -c $'\r$' "$1" || true)
  [ "$total" = "$crlf" ] || die "$1: $((total - crlf)) of $total lines do not end in CR LF"
  sed -e 's/\r$//' -e '1d' -e '$d' "$1"
}
check_failed=0
for variant in text varchar; do
  for arch in 64 32; do
    out=$dir/out/check-$variant-$arch.dat
    eval "$(vxlsql "$arch" "w1$variant" "$out")" >"$dir/out/check-$variant-$arch.log" \
      || die "VxlSQL $arch failed on W1 $variant: $(cat "$dir/out/check-$variant-$arch.log")"
  done
  sqlite3 -separator $'\t' "$dir/data/w1-$variant.db" 'SELECT * FROM t' >"$dir/out/check-$variant.sqlite3"
  data_lines "$dir/out/check-$variant-64.dat" >"$dir/out/check-$variant-64.data"
  if cmp -s "$dir/out/check-$variant-64.data" "$dir/out/check-$variant.sqlite3"; then
    echo "W1 $variant: $(wc -l <"$dir/out/check-$variant.sqlite3") data lines identical to sqlite3's"
  else
    check_failed=1
    echo "W1 $variant: data lines DIFFER from sqlite3's; first differences:"
    diff "$dir/out/check-$variant-64.data" "$dir/out/check-$variant.sqlite3" | head -n 8 || true
  fi
  if cmp -s "$dir/out/check-$variant-64.dat" "$dir/out/check-$variant-32.dat"; then
    echo "W1 $variant: \"32\" output file identical to \"64\""
  else
    check_failed=1
    echo "W1 $variant: \"32\" output file DIFFERS from \"64\""
  fi
done
for road in w2 insert startup; do
  for arch in 64 32; do
    eval "$(vxlsql "$arch" "$road" "$dir/out/check-$road-$arch.dat")" >"$dir/out/check-$road-$arch.log" \
      || die "VxlSQL $arch failed on $road: $(cat "$dir/out/check-$road-$arch.log")"
  done
done
if cmp -s "$dir/out/check-w2-64.dat" "$dir/out/check-w2-32.dat"; then
  echo "W2: \"32\" output file identical to \"64\""
else
  check_failed=1
  echo "W2: \"32\" output file DIFFERS from \"64\""
fi
# odbc-bridge <road> <dsn> <user> <password> <query> <output file> [binding]
bridge() { echo "$bin/odbc-bridge $1 $2 '$3' '$4' '$5' $6 ${7:-}"; }
base_bridge() { echo "$BENCH_BASE_BIN/odbc-bridge $1 $2 '$3' '$4' '$5' $6 ${7:-}"; }
# W3 and W4: <workload> -> the data source, user, password, query and binding.
raw_workload() {
  case $1 in
    w3-sqlite) set -- BenchW1Varchar "" "" 'SELECT id, big, name, phrase FROM t' default64 ;;
    w3-pg) set -- BenchPostgres "$PG_USER" "$PG_PASSWORD" 'SELECT id, big, name, phrase FROM t ORDER BY id' default64 ;;
    w4-sqlite) set -- BenchW1Varchar "" "" 'SELECT data FROM blobs' binary16 ;;
    w4-pg) set -- BenchPostgres "$PG_USER" "$PG_PASSWORD" 'SELECT data FROM blobs ORDER BY id' binary16 ;;
  esac
  raw_dsn=$1 raw_user=$2 raw_password=$3 raw_query=$4 raw_binding=$5
}
for workload in w1 w2; do
  if [ "$workload" = w1 ]; then
    set -- BenchW1Varchar "" "" 'SELECT * FROM t'
  else
    set -- BenchPostgres "$PG_USER" "$PG_PASSWORD" 'SELECT * FROM t ORDER BY id'
  fi
  "$dir/odbc-floor" "$@" "$dir/out/check-$workload-floor.txt"
  for road in shm64 shm32 inprocess; do
    eval "$(bridge "$road" "$@" "$dir/out/check-$workload-$road.txt")" \
      || die "odbc-bridge $road failed on $workload"
    if cmp -s "$dir/out/check-$workload-$road.txt" "$dir/out/check-$workload-floor.txt"; then
      echo "$workload: odbc-bridge $road output identical to odbc-floor's"
    else
      check_failed=1
      echo "$workload: odbc-bridge $road output DIFFERS from odbc-floor's"
    fi
  done
done

raw_workloads="w3-sqlite w3-pg w4-sqlite w4-pg"
for workload in $raw_workloads; do
  raw_workload "$workload"
  for road in shm64 inprocess; do
    eval "$(bridge "$road" "$raw_dsn" "$raw_user" "$raw_password" "$raw_query" \
      "$dir/out/check-$workload-$road.txt" "$raw_binding")" || die "odbc-bridge $road failed on $workload"
  done
  if cmp -s "$dir/out/check-$workload-shm64.txt" "$dir/out/check-$workload-inprocess.txt"; then
    echo "$workload: odbc-bridge shm64 output identical to inprocess"
  else
    check_failed=1
    echo "$workload: odbc-bridge shm64 output DIFFERS from inprocess"
  fi
done

# ---------------------------------------------------------------------------------
# Timings: one hyperfine run per workload, every contender in it.
# ---------------------------------------------------------------------------------
bench() { # <workload> <runs> <hyperfine arguments...>
  local workload=$1 count=$2
  shift 2
  step "timing $workload"
  hyperfine --shell bash --style basic --runs "$count" \
    --export-csv "$dir/results/$workload.csv" --export-markdown "$dir/results/$workload.md" "$@"
}
w1() { # <text|varchar>
  local variant=$1 dsn
  dsn=$([ "$variant" = text ] && echo BenchW1Text || echo BenchW1Varchar)
  bench "w1-$variant" "$runs" \
    -n VxlSQL-64 "$(vxlsql 64 "w1$variant" "$dir/out/vxlsql.dat")" \
    -n VxlSQL-32 "$(vxlsql 32 "w1$variant" "$dir/out/vxlsql.dat")" \
    -n isql "isql -b -x0x09 $dsn <$dir/w1.sql >$dir/out/isql.txt" \
    -n sqlite3 "sqlite3 -separator \$'\\t' $dir/data/w1-$variant.db 'SELECT * FROM t' >$dir/out/sqlite3.txt" \
    -n odbc-floor "$dir/odbc-floor $dsn '' '' 'SELECT * FROM t' $dir/out/floor.txt" \
    -n odbc-floor-32 "$floor32 $dsn '' '' 'SELECT * FROM t' $dir/out/floor.txt" \
    -n bridge-64 "$(bridge shm64 "$dsn" '' '' 'SELECT * FROM t' "$dir/out/bridge.txt")" \
    -n bridge-32 "$(bridge shm32 "$dsn" '' '' 'SELECT * FROM t' "$dir/out/bridge.txt")" \
    -n inprocess "$(bridge inprocess "$dsn" '' '' 'SELECT * FROM t' "$dir/out/bridge.txt")"
}
w1 text
w1 varchar
bench w2 "$runs" \
  -n VxlSQL-64 "$(vxlsql 64 w2 "$dir/out/vxlsql.dat")" \
  -n VxlSQL-32 "$(vxlsql 32 w2 "$dir/out/vxlsql.dat")" \
  -n isql "isql -b -x0x09 BenchPostgres $PG_USER $PG_PASSWORD <$dir/w2.sql >$dir/out/isql.txt" \
  -n psql "PGPASSWORD=$PG_PASSWORD psql -X -At -F \$'\\t' -h 127.0.0.1 -p $pg_port -U $PG_USER -d $PG_DATABASE \
           -f $dir/w2.sql >$dir/out/psql.txt" \
  -n odbc-floor "$dir/odbc-floor BenchPostgres $PG_USER $PG_PASSWORD 'SELECT * FROM t ORDER BY id' $dir/out/floor.txt" \
  -n odbc-floor-32 "$floor32 BenchPostgres $PG_USER $PG_PASSWORD 'SELECT * FROM t ORDER BY id' $dir/out/floor.txt" \
  -n bridge-64 "$(bridge shm64 BenchPostgres "$PG_USER" "$PG_PASSWORD" 'SELECT * FROM t ORDER BY id' "$dir/out/bridge.txt")" \
  -n bridge-32 "$(bridge shm32 BenchPostgres "$PG_USER" "$PG_PASSWORD" 'SELECT * FROM t ORDER BY id' "$dir/out/bridge.txt")" \
  -n inprocess "$(bridge inprocess BenchPostgres "$PG_USER" "$PG_PASSWORD" 'SELECT * FROM t ORDER BY id' \
                 "$dir/out/bridge.txt")"
for workload in $raw_workloads; do
  raw_workload "$workload"
  base_contender=()
  if [ -n "${BENCH_BASE_BIN:-}" ]; then
    base_contender=(-n bridge-64-base "$(base_bridge shm64 "$raw_dsn" "$raw_user" "$raw_password" "$raw_query" \
                                "$dir/out/bridge.txt" "$raw_binding")")
  fi
  bench "$workload" "$runs" \
    -n bridge-64 "$(bridge shm64 "$raw_dsn" "$raw_user" "$raw_password" "$raw_query" "$dir/out/bridge.txt" "$raw_binding")" \
    "${base_contender[@]}" \
    -n inprocess "$(bridge inprocess "$raw_dsn" "$raw_user" "$raw_password" "$raw_query" "$dir/out/bridge.txt" \
                   "$raw_binding")"
done
bench export "$runs" \
  -n VxlSQL-32 "$(vxlsql 32 export "$dir/out/vxlsql.dat")" \
  -n odbc-floor-32 "$floor32 BenchW1Big '' '' '$export_query' $dir/out/floor.txt" \
  -n bridge-32 "$(bridge shm32 BenchW1Big '' '' "$export_query" "$dir/out/bridge.txt")"
# Short runs: more of them, after a few unmeasured ones.
bench insert $((runs * 5)) --warmup 2 --prepare "sqlite3 $dir/data/insert.db 'DELETE FROM ins'" \
  -n VxlSQL-64 "$(vxlsql 64 insert "$dir/out/vxlsql.dat")" \
  -n VxlSQL-32 "$(vxlsql 32 insert "$dir/out/vxlsql.dat")" \
  -n isql "isql -b BenchInsert <$dir/insert.sql >$dir/out/isql.txt"
bench startup $((runs * 10)) --warmup 3 \
  -n VxlSQL-64 "$(vxlsql 64 startup "$dir/out/vxlsql.dat")" \
  -n VxlSQL-32 "$(vxlsql 32 startup "$dir/out/vxlsql.dat")" \
  -n isql "echo 'SELECT 1' | isql -b -x0x09 BenchW1Varchar >$dir/out/isql.txt"

step "peak resident memory of VxlSQL"
peak_rss() { # <arch> <road> -> kB
  local key
  key=$(eval echo "\$road_${2}_$1")
  /usr/bin/time -f %M -o "$dir/out/rss.txt" \
    "$bin/VxlSQL" BenchRepository bench bench "" 7 3 "" "$dir/out/rss.dat" Update "$key" 7 "$1" >/dev/null
  tail -n 1 "$dir/out/rss.txt"
}
{
  echo "rows kB"
  echo "$rows $(peak_rss 64 w1varchar)"
  echo "$big_rows $(peak_rss 64 w1big)"
} >"$dir/results/rss.txt"

# ---------------------------------------------------------------------------------
# Summary
# ---------------------------------------------------------------------------------
median() { # <workload> <command name> -> seconds
  awk -F, -v name="$2" 'NR > 1 && $1 == name { print $4 }' "$dir/results/$1.csv"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
goal() { # <text> <value> <limit>: met when value <= limit
  awk -v text="$1" -v v="$2" -v limit="$3" \
    'BEGIN { printf "  %-52s %8.3f  (goal <= %s)  %s\n", text, v, limit, v <= limit + 0 ? "met" : "MISSED" }'
}
{
  echo
  echo "VxlSQL benchmark: $rows rows, $runs runs per command (median seconds; ratio to VxlSQL-64, for W3 and"
  echo "W4 to inprocess, for the export to odbc-floor-32)"
  echo "\"32\" runs the i386 ODBC server; where the kernel runs no i386 programs it runs under"
  echo "qemu-i386, so its figures include the emulation's cost. On this machine i386 programs run"
  echo "$([ "$floor32" = "$dir/odbc-floor-32" ] && echo natively || echo "under qemu-i386"); odbc-floor-32, the i386 floor program run the same way, shows"
  echo "what the i386 driver costs there without VxlSQL's bridge."
  for workload in w1-text w1-varchar w2 $raw_workloads export insert startup; do
    echo
    echo "$workload"
    base=$(median "$workload" VxlSQL-64)
    [ -n "$base" ] || base=$(median "$workload" inprocess)
    [ -n "$base" ] || base=$(median "$workload" odbc-floor-32)
    awk -F, 'NR > 1 { print $1, $4 }' "$dir/results/$workload.csv" | while read -r name value; do
      printf "  %-14s %10.4f  %6sx\n" "$name" "$value" "$(ratio "$value" "$base")"
    done
  done
  echo
  echo "peak resident memory of VxlSQL \"64\" (kB)"
  sed 's/^/  /' "$dir/results/rss.txt"
  echo
  echo "goals"
  goal "W2 VxlSQL-64 / isql" "$(ratio "$(median w2 VxlSQL-64)" "$(median w2 isql)")" 0.7
  goal "W1 VARCHAR VxlSQL-64 / isql" "$(ratio "$(median w1-varchar VxlSQL-64)" "$(median w1-varchar isql)")" 0.9
  goal "W1 TEXT VxlSQL-64 / odbc-floor" "$(ratio "$(median w1-text VxlSQL-64)" "$(median w1-text odbc-floor)")" 1.1
  for workload in w1-text w1-varchar w2; do
    goal "$workload VxlSQL-32 / VxlSQL-64" \
      "$(ratio "$(median "$workload" VxlSQL-32)" "$(median "$workload" VxlSQL-64)")" 1.3
    goal "$workload VxlSQL-32 / odbc-floor-32 (the bridge's share)" \
      "$(ratio "$(median "$workload" VxlSQL-32)" "$(median "$workload" odbc-floor-32)")" 1.0
    goal "$workload bridge-64 / inprocess (native bridge)" \
      "$(ratio "$(median "$workload" bridge-64)" "$(median "$workload" inprocess)")" 1.2
    goal "$workload bridge-32 / odbc-floor-32 (i386 server)" \
      "$(ratio "$(median "$workload" bridge-32)" "$(median "$workload" odbc-floor-32)")" 1.0
  done
  for contender in VxlSQL-32 bridge-32; do
    goal "export $contender / odbc-floor-32" \
      "$(ratio "$(median export "$contender")" "$(median export odbc-floor-32)")" 1.0
  done
  if [ -n "${BENCH_BASE_BIN:-}" ]; then
    for workload in $raw_workloads; do
      goal "$workload bridge-64 / bridge-64-base" \
        "$(ratio "$(median "$workload" bridge-64)" "$(median "$workload" bridge-64-base)")" 1.05
    done
  fi
  rss_small=$(awk -v rows="$rows" '$1 == rows { print $2 }' "$dir/results/rss.txt")
  rss_big=$(awk -v rows="$big_rows" '$1 == rows { print $2 }' "$dir/results/rss.txt")
  goal "peak memory VxlSQL-64 at $big_rows rows (MB)" "$(awk -v k="$rss_big" 'BEGIN { print k / 1024 }')" 64
  goal "peak memory VxlSQL-64 $big_rows / $rows rows" "$(ratio "$rss_big" "$rss_small")" 1.1
  goal "1,000 INSERTs VxlSQL-64 / isql" "$(ratio "$(median insert VxlSQL-64)" "$(median insert isql)")" 1.2
  goal "one-statement run VxlSQL-64 / isql" "$(ratio "$(median startup VxlSQL-64)" "$(median startup isql)")" 0.8
  [ "$check_failed" -eq 0 ] && echo "data lines: VxlSQL's W1 lines equal sqlite3's, \"32\" files equal \"64\"" \
    || echo "data lines: DIFFERENCES, see the check above"
} | tee "$dir/results/summary.txt"

#!/usr/bin/env bash
# Builds the demo: a SQLite repository with one connection, target, stage table and
# SQL block, a SQLite warehouse the block runs on, and an odbc.ini naming both.
#
#   make-demo.sh <dir>     (re)creates <dir>/repository.db, <dir>/warehouse.db,
#                          <dir>/odbc.ini, <dir>/odbcinst.ini and <dir>/work/
#                          (without the output files of earlier runs)
set -euo pipefail

[ $# -eq 1 ] || { echo "usage: $0 <dir>" >&2; exit 1; }
mkdir -p "$1/work"
dir=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)

# The SQLite driver of one architecture as its Debian package installs it.
driver_path() {
  local arch=$1 triplet=$2 path
  path=$(dpkg -L "libsqliteodbc:$arch" 2>/dev/null | grep '/libsqlite3odbc.so$' | head -n 1 || true)
  [ -n "$path" ] || path=/usr/lib/$triplet/odbc/libsqlite3odbc.so
  [ -f "$path" ] || { echo "libsqlite3odbc.so not found (install libsqliteodbc:$arch)" >&2; exit 1; }
  echo "$path"
}
driver64=$(driver_path amd64 x86_64-linux-gnu)
driver32=$(driver_path i386 i386-linux-gnu)

# The work folder's old output goes too, so the demo never shows a stale file.
rm -f "$dir/repository.db" "$dir/warehouse.db" "$dir"/work/vxl__*.dat
"$here/load-schema.sh" "$dir/repository.db"
sqlite3 -bail "$dir/repository.db" <<SQL
INSERT INTO vx_dbc_connect (dc_obj_key, dc_name, dc_type, dc_odbc_source, dc_work_dir, dc_db_type_ind, dc_attributes)
VALUES (1, 'Data Warehouse', 'O', 'VxlDemoWarehouse', '$dir/work', 0, 'DataWarehouse;');
INSERT INTO vx_dbc_target (dt_target_key, dt_connect_key, dt_name) VALUES (1, 1, 'Stage');
INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key, oo_target_key) VALUES (20, 'stage_sales', 7, 1);
INSERT INTO vx_stage_tab (st_obj_key, st_short_name, st_description, st_update_key)
VALUES (20, 'sales', 'Sales by region', 10);
INSERT INTO vx_pro_header (ph_obj_key, ph_name, ph_type, ph_connect_key)
VALUES (10, 'update_stage_sales', 'B', 1);
INSERT INTO vx_pro_line (pl_obj_key, pl_line_no, pl_line) VALUES
 (10, 1, '-- Rebuilds \$TABLE\$ for run \$JOB_SEQ\$'),
 (10, 2, 'DROP TABLE IF EXISTS \$TABLE\$'),
 (10, 3, '<EOS>'),
 (10, 4, 'CREATE TABLE \$TABLE\$ (region VARCHAR(20), amount INTEGER, note VARCHAR(40))'),
 (10, 5, '<EOS>'),
 (10, 6, 'INSERT INTO \$TABLE\$ SELECT ''North'', 120, NULL UNION ALL SELECT ''South'', 80, ''run \$JOB_SEQ\$'''),
 (10, 7, '<EOS>'),
 (10, 8, 'SELECT region, amount, note FROM \$TABLE\$ ORDER BY region');
SQL
sqlite3 "$dir/warehouse.db" 'PRAGMA user_version = 1;'

# The 32-bit ODBC server's driver manager reads Driver, the program's own Driver64.
cat >"$dir/odbcinst.ini" <<INI
[VxlDemo SQLite3]
Description=SQLite3 ODBC driver for the VxlSQL demo
Driver=$driver32
Driver64=$driver64
INI
cat >"$dir/odbc.ini" <<INI
[VxlDemoRepository]
Driver=VxlDemo SQLite3
Database=$dir/repository.db

[VxlDemoWarehouse]
Driver=VxlDemo SQLite3
Database=$dir/warehouse.db
INI
echo "demo: repository and warehouse ready in $dir"

-- Join paths between tables (vx_table_joins, one row per column pair) and the
-- per-type defaults of vx_obj_type. Portable SQL that SQLite and PostgreSQL both
-- accept.

CREATE TABLE vx_table_joins (
    tj_join_key INTEGER PRIMARY KEY,
    tj_part INTEGER,
    tj_max_part INTEGER,
    tj_join_type INTEGER,
    tj_priority INTEGER,
    tj_parent_obj_type INTEGER,
    tj_parent_obj_key INTEGER,
    tj_child_obj_type INTEGER,
    tj_child_obj_key INTEGER,
    tj_parent_table VARCHAR(64),
    tj_child_table VARCHAR(64),
    tj_parent_col_key INTEGER,
    tj_child_col_key INTEGER,
    tj_parent_column VARCHAR(64),
    tj_child_column VARCHAR(64)
);

CREATE TABLE vx_obj_type (
    ot_type_key INTEGER PRIMARY KEY,
    ot_tablespace VARCHAR(64),
    ot_index_tablespace VARCHAR(64)
);

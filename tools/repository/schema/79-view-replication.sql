-- Replicas of views on further targets, databases or schemas, one row per replica.
-- Portable SQL that SQLite and PostgreSQL both accept.

CREATE TABLE vx_view_repl (
    vr_repl_key INTEGER PRIMARY KEY,
    vr_obj_key INTEGER,
    vr_view_name VARCHAR(64),
    vr_target_key INTEGER,
    vr_database VARCHAR(64),
    vr_schema VARCHAR(64),
    vr_description VARCHAR(4000),
    vr_active CHAR(1),
    vr_order INTEGER,
    vr_view_where VARCHAR(4000),
    vr_type_ind CHAR(1),
    vr_attributes VARCHAR(4000),
    vr_lock_mode VARCHAR(24)
);

-- UI configurations with the JSON attribute texts of objects and columns, and
-- dimension hierarchies. Portable SQL that SQLite and PostgreSQL both accept.

CREATE TABLE vx_ui_config (
    uc_key INTEGER PRIMARY KEY,
    uc_name VARCHAR(199),
    uc_type VARCHAR(66)
);

-- The JSON columns hold more than a reader takes, so an over-long text can be stored and refused on reading.
CREATE TABLE vx_object_attributes (
    oat_obj_key INTEGER,
    oat_att_type VARCHAR(64),
    oat_att_values_json TEXT
);

CREATE TABLE vx_column_attributes (
    ca_obj_key INTEGER,
    ca_col_key INTEGER,
    ca_att_type VARCHAR(64),
    ca_att_values_json TEXT
);

CREATE TABLE vx_hie_header (
    hh_hie_key INTEGER PRIMARY KEY,
    hh_obj_key INTEGER,
    hh_name VARCHAR(64),
    hh_description VARCHAR(256),
    hh_maintained_ind CHAR(1),
    hh_table_schema VARCHAR(64),
    hh_table_name VARCHAR(64)
);

CREATE TABLE vx_hie_link (
    hl_hie_key INTEGER,
    hl_obj_key INTEGER,
    hl_parent_col_key INTEGER,
    hl_child_col_key INTEGER
);

ALTER TABLE vx_table_joins ADD COLUMN tj_options VARCHAR(256);

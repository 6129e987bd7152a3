-- The attributes and hierarchies of OLAP dimensions (vx_olap_dim itself stands
-- in 70-) and the cubes that use them, as the hierarchy copier reads and writes
-- them. Portable SQL that SQLite and PostgreSQL both accept.

CREATE TABLE vx_olap_dim_att (
    oda_att_key INTEGER PRIMARY KEY,
    oda_obj_key INTEGER,
    oda_att_name VARCHAR(4000),
    oda_as_att_name VARCHAR(4000),
    oda_description VARCHAR(4000)
);

CREATE TABLE vx_olap_dim_hie (
    odh_hie_key INTEGER PRIMARY KEY,
    odh_obj_key INTEGER,
    odh_src_hie_key INTEGER,
    odh_hie_name VARCHAR(4000),
    odh_as_hie_name VARCHAR(4000),
    odh_description VARCHAR(4000),
    odh_order INTEGER
);

CREATE TABLE vx_olap_dim_hie_level (
    odhl_level_key INTEGER PRIMARY KEY,
    odhl_hie_key INTEGER,
    odhl_obj_key INTEGER,
    odhl_att_key INTEGER,
    odhl_level_number INTEGER,
    odhl_description VARCHAR(4000),
    odhl_hide_if VARCHAR(64),
    odhl_level_name VARCHAR(4000),
    odhl_as_level_name VARCHAR(4000),
    odhl_order INTEGER
);

CREATE TABLE vx_olap_cube_dim (
    ocd_cube_dim_key INTEGER PRIMARY KEY,
    ocd_obj_key INTEGER,
    ocd_dim_key INTEGER
);

CREATE TABLE vx_olap_cube_dim_hie (
    ocdh_hie_key INTEGER,
    ocdh_dim_key INTEGER,
    ocdh_cube_dim_key INTEGER,
    ocdh_obj_key INTEGER,
    ocdh_enabled_ind CHAR(1),
    ocdh_optimized VARCHAR(64),
    ocdh_visible_ind CHAR(1),
    ocdh_order INTEGER
);

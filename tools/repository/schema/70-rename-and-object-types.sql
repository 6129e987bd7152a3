-- OLAP sources that name table columns, the timestamp columns of indexes, cubes
-- and fact tables, and the option columns of vx_obj_type. Portable SQL that SQLite
-- and PostgreSQL both accept. vx_olap_dim also carries the columns the hierarchy
-- readers and the hierarchy copier use.

CREATE TABLE vx_olap_dim (
    od_obj_key INTEGER,
    od_src_dim_key INTEGER,
    od_dim_name VARCHAR(4000),
    od_source_table VARCHAR(1024),
    od_source_column VARCHAR(1024)
);

CREATE TABLE IF NOT EXISTS vx_olap_dim_att_src (
    odas_att_key INTEGER,
    odas_table VARCHAR(1024),
    odas_column VARCHAR(1024)
);

CREATE TABLE IF NOT EXISTS vx_olap_mgp (
    om_mgp_key INTEGER,
    om_source_table VARCHAR(1024)
);

CREATE TABLE IF NOT EXISTS vx_olap_mgp_dim (
    omd_mgp_key INTEGER,
    omd_mgp_column VARCHAR(1024)
);

CREATE TABLE IF NOT EXISTS vx_olap_mgp_mea (
    omm_mgp_key INTEGER,
    omm_source_column VARCHAR(1024)
);

CREATE TABLE IF NOT EXISTS vx_cube_tab (
    ct_obj_key INTEGER PRIMARY KEY,
    ct_updated TIMESTAMP
);

CREATE TABLE IF NOT EXISTS vx_olap_cube (
    oc_obj_key INTEGER PRIMARY KEY,
    oc_modified_dt TIMESTAMP
);

ALTER TABLE vx_index_col ADD COLUMN ic_obj_key INTEGER;
ALTER TABLE vx_index_header ADD COLUMN ih_rebuilt TIMESTAMP;
ALTER TABLE vx_fact_tab ADD COLUMN ft_dbcreated_dt TIMESTAMP;

ALTER TABLE vx_obj_type ADD COLUMN ot_short_code CHAR(1);
ALTER TABLE vx_obj_type ADD COLUMN ot_description VARCHAR(64);
ALTER TABLE vx_obj_type ADD COLUMN ot_pre_fix VARCHAR(12);
ALTER TABLE vx_obj_type ADD COLUMN ot_post_fix VARCHAR(12);
ALTER TABLE vx_obj_type ADD COLUMN ot_position INTEGER;
ALTER TABLE vx_obj_type ADD COLUMN ot_end_user_visible CHAR(1);
ALTER TABLE vx_obj_type ADD COLUMN ot_class CHAR(1);
-- Wider than the 4000 characters the readers take, as on repositories whose
-- options column has no such limit.
ALTER TABLE vx_obj_type ADD COLUMN ot_options VARCHAR(8000);
ALTER TABLE vx_obj_type ADD COLUMN ot_index_options VARCHAR(4000);

-- Templates and their links: the template header, connection default templates,
-- the twelve link pairs of 'L' rows and the template keys of source mappings.
-- Portable SQL that SQLite and PostgreSQL both accept.

CREATE TABLE vx_tem_header (
    th_obj_key INTEGER PRIMARY KEY,
    th_name VARCHAR(64),
    th_type CHAR(1),
    th_purpose VARCHAR(4000),
    th_author VARCHAR(4000),
    th_created TIMESTAMP,
    th_updated TIMESTAMP,
    th_user_key INTEGER,
    th_status VARCHAR(64),
    th_script_language_key INTEGER
);

CREATE TABLE vx_dbc_default_template (
    ddt_connect_key INTEGER,
    ddt_template_key INTEGER,
    ddt_usage CHAR(1)
);

ALTER TABLE vx_table_attributes ADD COLUMN ta_ind_8 CHAR(1);
ALTER TABLE vx_table_attributes ADD COLUMN ta_ind_9 CHAR(1);
ALTER TABLE vx_table_attributes ADD COLUMN ta_ind_10 CHAR(1);
ALTER TABLE vx_table_attributes ADD COLUMN ta_ind_11 CHAR(1);
ALTER TABLE vx_table_attributes ADD COLUMN ta_ind_12 CHAR(1);
ALTER TABLE vx_table_attributes ADD COLUMN ta_val_4 INTEGER;
ALTER TABLE vx_table_attributes ADD COLUMN ta_val_5 INTEGER;
ALTER TABLE vx_table_attributes ADD COLUMN ta_val_6 INTEGER;
ALTER TABLE vx_table_attributes ADD COLUMN ta_val_7 INTEGER;
ALTER TABLE vx_table_attributes ADD COLUMN ta_val_8 INTEGER;
ALTER TABLE vx_table_attributes ADD COLUMN ta_val_9 INTEGER;
ALTER TABLE vx_table_attributes ADD COLUMN ta_val_10 INTEGER;
ALTER TABLE vx_table_attributes ADD COLUMN ta_val_11 INTEGER;
ALTER TABLE vx_table_attributes ADD COLUMN ta_val_12 INTEGER;

ALTER TABLE vx_source_mapping_att ADD COLUMN sma_update_template_key INTEGER;
ALTER TABLE vx_source_mapping_att ADD COLUMN sma_custom_template_key INTEGER;

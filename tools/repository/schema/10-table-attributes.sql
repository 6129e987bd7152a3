-- Object settings by request type: vx_table_attributes and the attribute tables of
-- source mappings. Portable SQL that SQLite and PostgreSQL both accept.

CREATE TABLE vx_table_attributes (
    ta_obj_key INTEGER,
    ta_type CHAR(1),
    ta_text_1 VARCHAR(4000), ta_text_2 VARCHAR(4000), ta_text_3 VARCHAR(4000), ta_text_4 VARCHAR(4000),
    ta_text_5 VARCHAR(4000), ta_text_6 VARCHAR(4000), ta_text_7 VARCHAR(4000), ta_text_8 VARCHAR(4000),
    ta_text_9 VARCHAR(4000), ta_text_10 VARCHAR(4000), ta_text_11 VARCHAR(4000), ta_text_12 VARCHAR(4000),
    ta_val_1 INTEGER, ta_val_2 INTEGER, ta_val_3 INTEGER,
    ta_ind_1 CHAR(1), ta_ind_2 CHAR(1), ta_ind_3 CHAR(1), ta_ind_4 CHAR(1), ta_ind_5 CHAR(1),
    ta_ind_6 CHAR(1), ta_ind_7 CHAR(1)
);

CREATE TABLE vx_source_mapping_att (
    sma_source_mapping_key INTEGER PRIMARY KEY,
    sma_build_parameter VARCHAR(4000),
    sma_where_extend_1 VARCHAR(4000), sma_where_extend_2 VARCHAR(4000),
    sma_gen_spec_extend_1 VARCHAR(4000), sma_gen_spec_extend_2 VARCHAR(4000),
    sma_autoadd_1 VARCHAR(4000), sma_autoadd_2 VARCHAR(4000), sma_autoadd_3 VARCHAR(4000),
    sma_autoadd_4 VARCHAR(4000), sma_autoadd_5 VARCHAR(4000),
    sma_autoadd_proc VARCHAR(4000)
);

CREATE TABLE vx_source_mapping_xat (
    smx_source_mapping_key INTEGER PRIMARY KEY,
    smx_custom_gen_spec_extend_1 VARCHAR(4000), smx_custom_gen_spec_extend_2 VARCHAR(4000),
    smx_custom_where_extend_1 VARCHAR(4000), smx_custom_where_extend_2 VARCHAR(4000)
);

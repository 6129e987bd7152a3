-- Load tables (8) and exports (13): their load, file and source columns, and the action programs of a load table.

ALTER TABLE vx_load_tab ADD COLUMN lt_source_schema VARCHAR(64);
ALTER TABLE vx_load_tab ADD COLUMN lt_source_table VARCHAR(4000);
ALTER TABLE vx_load_tab ADD COLUMN lt_source_columns VARCHAR(4000);
ALTER TABLE vx_load_tab ADD COLUMN lt_where_clause VARCHAR(4000);
ALTER TABLE vx_load_tab ADD COLUMN lt_view_name VARCHAR(64);
ALTER TABLE vx_load_tab ADD COLUMN lt_view_where VARCHAR(4000);
ALTER TABLE vx_load_tab ADD COLUMN lt_load_statement VARCHAR(4000);
ALTER TABLE vx_load_tab ADD COLUMN lt_pre_action CHAR(1);
ALTER TABLE vx_load_tab ADD COLUMN lt_pre_sql VARCHAR(4000);
ALTER TABLE vx_load_tab ADD COLUMN lt_from_table VARCHAR(4000);
ALTER TABLE vx_load_tab ADD COLUMN lt_view_table VARCHAR(4000);
ALTER TABLE vx_load_tab ADD COLUMN lt_view_columns VARCHAR(4000);
ALTER TABLE vx_load_tab ADD COLUMN lt_transform_ind CHAR(1);
ALTER TABLE vx_load_tab ADD COLUMN lt_non_mandatory_ind CHAR(1);
ALTER TABLE vx_load_tab ADD COLUMN lt_missing_col_act CHAR(1);
ALTER TABLE vx_load_tab ADD COLUMN lt_load_options VARCHAR(4000);
ALTER TABLE vx_load_tab ADD COLUMN lt_file_wait INTEGER;
ALTER TABLE vx_load_tab ADD COLUMN lt_wait_action CHAR(1);
ALTER TABLE vx_load_tab ADD COLUMN lt_file_name VARCHAR(256);
ALTER TABLE vx_load_tab ADD COLUMN lt_file_path VARCHAR(1024);
ALTER TABLE vx_load_tab ADD COLUMN lt_file_name_rename VARCHAR(256);
ALTER TABLE vx_load_tab ADD COLUMN lt_file_path_rename VARCHAR(1024);
ALTER TABLE vx_load_tab ADD COLUMN lt_trig_name VARCHAR(256);
ALTER TABLE vx_load_tab ADD COLUMN lt_trig_path VARCHAR(1024);
ALTER TABLE vx_load_tab ADD COLUMN lt_trig_name_rename VARCHAR(256);
ALTER TABLE vx_load_tab ADD COLUMN lt_trig_path_rename VARCHAR(1024);
ALTER TABLE vx_load_tab ADD COLUMN lt_trig_delimiter VARCHAR(10);
ALTER TABLE vx_load_tab ADD COLUMN lt_trig_prefix VARCHAR(64);
ALTER TABLE vx_load_tab ADD COLUMN lt_file_delimiter VARCHAR(10);
ALTER TABLE vx_load_tab ADD COLUMN lt_file_header_line CHAR(1);
ALTER TABLE vx_load_tab ADD COLUMN lt_file_parsed CHAR(1);
ALTER TABLE vx_load_tab ADD COLUMN lt_script_connect_key INTEGER;

ALTER TABLE vx_export_tab ADD COLUMN et_active CHAR(1);
ALTER TABLE vx_export_tab ADD COLUMN et_created VARCHAR(64);
ALTER TABLE vx_export_tab ADD COLUMN et_connect_key INTEGER;
ALTER TABLE vx_export_tab ADD COLUMN et_source_schema VARCHAR(64);
ALTER TABLE vx_export_tab ADD COLUMN et_source_table VARCHAR(4000);
ALTER TABLE vx_export_tab ADD COLUMN et_source_columns VARCHAR(4000);
ALTER TABLE vx_export_tab ADD COLUMN et_from_table VARCHAR(4000);
ALTER TABLE vx_export_tab ADD COLUMN et_view_table VARCHAR(4000);
ALTER TABLE vx_export_tab ADD COLUMN et_view_columns VARCHAR(4000);
ALTER TABLE vx_export_tab ADD COLUMN et_where_clause VARCHAR(4000);
ALTER TABLE vx_export_tab ADD COLUMN et_view_name VARCHAR(64);
ALTER TABLE vx_export_tab ADD COLUMN et_view_where VARCHAR(4000);
ALTER TABLE vx_export_tab ADD COLUMN et_export_statement VARCHAR(4000);
ALTER TABLE vx_export_tab ADD COLUMN et_author VARCHAR(64);
ALTER TABLE vx_export_tab ADD COLUMN et_pre_action CHAR(1);
ALTER TABLE vx_export_tab ADD COLUMN et_pre_sql VARCHAR(4000);
ALTER TABLE vx_export_tab ADD COLUMN et_dbcreated_dt VARCHAR(64);
ALTER TABLE vx_export_tab ADD COLUMN et_file_name VARCHAR(256);
ALTER TABLE vx_export_tab ADD COLUMN et_file_path VARCHAR(1024);
ALTER TABLE vx_export_tab ADD COLUMN et_compress_ind CHAR(1);
ALTER TABLE vx_export_tab ADD COLUMN et_compress_name VARCHAR(256);
ALTER TABLE vx_export_tab ADD COLUMN et_compress_path VARCHAR(1024);
ALTER TABLE vx_export_tab ADD COLUMN et_compress_param VARCHAR(1024);
ALTER TABLE vx_export_tab ADD COLUMN et_trig_name VARCHAR(256);
ALTER TABLE vx_export_tab ADD COLUMN et_trig_path VARCHAR(1024);
ALTER TABLE vx_export_tab ADD COLUMN et_trig_delimiter VARCHAR(10);
ALTER TABLE vx_export_tab ADD COLUMN et_trig_param_1 VARCHAR(1024);
ALTER TABLE vx_export_tab ADD COLUMN et_trig_param_2 VARCHAR(1024);
ALTER TABLE vx_export_tab ADD COLUMN et_trig_param_3 VARCHAR(1024);
ALTER TABLE vx_export_tab ADD COLUMN et_transform_ind CHAR(1);
ALTER TABLE vx_export_tab ADD COLUMN et_non_mandatory_ind CHAR(1);
ALTER TABLE vx_export_tab ADD COLUMN et_missing_col_act CHAR(1);
ALTER TABLE vx_export_tab ADD COLUMN et_export_options VARCHAR(4000);
ALTER TABLE vx_export_tab ADD COLUMN et_from_clause VARCHAR(4000);
ALTER TABLE vx_export_tab ADD COLUMN et_export_format VARCHAR(64);
ALTER TABLE vx_export_tab ADD COLUMN et_export_routine VARCHAR(64);
ALTER TABLE vx_export_tab ADD COLUMN et_file_delimiter VARCHAR(10);
ALTER TABLE vx_export_tab ADD COLUMN et_comments VARCHAR(256);
ALTER TABLE vx_export_tab ADD COLUMN et_header_row_ind CHAR(1);
ALTER TABLE vx_export_tab ADD COLUMN et_enclosed_by VARCHAR(12);

CREATE TABLE vx_load_act (
    la_obj_key INTEGER,
    la_act_number INTEGER,
    la_program VARCHAR(8192)
);

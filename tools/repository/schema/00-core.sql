-- Core tables of the test and demo repository: objects, connections, targets,
-- procedures, scripts, administration settings and parameters. Portable SQL that
-- SQLite and PostgreSQL both accept; keys that the suite inserts as NULL are
-- filled by the database (INTEGER PRIMARY KEY on SQLite, a trigger on PostgreSQL).

CREATE TABLE vx_obj_object (
    oo_obj_key INTEGER PRIMARY KEY,
    oo_name VARCHAR(64),
    oo_type_key INTEGER,
    oo_target_key INTEGER,
    oo_group_key INTEGER,
    oo_project_key INTEGER
);

CREATE TABLE vx_dbc_connect (
    dc_obj_key INTEGER PRIMARY KEY,
    dc_name VARCHAR(64),
    dc_type CHAR(1),
    dc_method VARCHAR(64),
    dc_host_id VARCHAR(64),
    dc_dblink_id VARCHAR(1024),
    dc_database_id VARCHAR(1024),
    dc_odbc_source VARCHAR(64),
    dc_extract_userid VARCHAR(1024),
    dc_extract_pwd VARCHAR(1024),
    dc_admin_userid VARCHAR(1024),
    dc_admin_pwd VARCHAR(1024),
    dc_work_dir VARCHAR(256),
    dc_database_home VARCHAR(256),
    dc_pre_login_act VARCHAR(64),
    dc_login_prompt VARCHAR(64),
    dc_password_prompt VARCHAR(64),
    dc_post_login_act VARCHAR(64),
    dc_command_prompt VARCHAR(64),
    dc_telnet_attributes VARCHAR(4000),
    dc_attributes VARCHAR(4000),
    dc_connect_string VARCHAR(4000),
    dc_server VARCHAR(4000),
    dc_wizard_set_key INTEGER,
    dc_db_type_ind INTEGER,
    dc_authentication VARCHAR(4000)
);

CREATE TABLE vx_dbc_target (
    dt_target_key INTEGER PRIMARY KEY,
    dt_connect_key INTEGER,
    dt_name VARCHAR(64),
    dt_database VARCHAR(1024),
    dt_schema VARCHAR(1024),
    dt_work_url VARCHAR(1024),
    dt_work_dir VARCHAR(1024),
    dt_tgt_attributes VARCHAR(4000)
);

CREATE TABLE vx_pro_header (
    ph_obj_key INTEGER PRIMARY KEY,
    ph_name VARCHAR(64),
    ph_type CHAR(1),
    ph_connect_key INTEGER,
    ph_description VARCHAR(256),
    ph_target_key INTEGER,
    ph_author VARCHAR(64),
    ph_created TIMESTAMP,
    ph_updated TIMESTAMP
);

-- The code line tables (procedure, script and template lines) hold one row per
-- object and line number: a save over lines still stored fails rather than mixing
-- two texts.
CREATE TABLE vx_pro_line (
    pl_obj_key INTEGER,
    pl_line_no INTEGER,
    pl_line VARCHAR(4000),
    PRIMARY KEY (pl_obj_key, pl_line_no)
);

-- Readers address vx_scr_header by position: the 4th column is the script type,
-- the 25th the script language.
CREATE TABLE vx_scr_header (
    sh_obj_key INTEGER PRIMARY KEY,
    sh_name VARCHAR(64),
    sh_description VARCHAR(256),
    sh_type CHAR(1),
    sh_connect_key INTEGER,
    sh_target_key INTEGER,
    sh_author VARCHAR(64),
    sh_created TIMESTAMP,
    sh_updated TIMESTAMP,
    sh_purpose VARCHAR(256),
    sh_parameters VARCHAR(256),
    sh_work_dir VARCHAR(256),
    sh_file_name VARCHAR(256),
    sh_host VARCHAR(64),
    sh_shell VARCHAR(64),
    sh_options VARCHAR(256),
    sh_status CHAR(1),
    sh_version INTEGER,
    sh_group_key INTEGER,
    sh_project_key INTEGER,
    sh_checked_out CHAR(1),
    sh_checked_out_by VARCHAR(64),
    sh_template_key INTEGER,
    sh_arch VARCHAR(8),
    sh_language_key INTEGER
);

CREATE TABLE vx_scr_line (
    sl_obj_key INTEGER,
    sl_line_no INTEGER,
    sl_line VARCHAR(4000),
    PRIMARY KEY (sl_obj_key, sl_line_no)
);

-- Readers address vx_script_language by position: the 4th column is the file extension.
CREATE TABLE vx_script_language (
    sl_key INTEGER PRIMARY KEY,
    sl_name VARCHAR(64),
    sl_description VARCHAR(256),
    sl_file_ext VARCHAR(16)
);

CREATE TABLE vx_meta_admin (
    ma_type CHAR(1),
    ma_ind_1 VARCHAR(64), ma_val_1 INTEGER,
    ma_ind_2 VARCHAR(64), ma_val_2 INTEGER,
    ma_ind_3 VARCHAR(64), ma_val_3 INTEGER,
    ma_ind_4 VARCHAR(64), ma_val_4 INTEGER,
    ma_ind_5 VARCHAR(64), ma_val_5 INTEGER,
    ma_ind_6 VARCHAR(64), ma_val_6 INTEGER,
    ma_ind_7 VARCHAR(64), ma_val_7 INTEGER,
    ma_ind_8 VARCHAR(64), ma_val_8 INTEGER,
    ma_val_9 INTEGER,
    ma_val_10 INTEGER,
    ma_val_11 INTEGER,
    ma_val_12 INTEGER
);

CREATE TABLE dss_parameter (
    dss_parameter_name VARCHAR(256),
    dss_parameter_value VARCHAR(4000)
);

-- Written by the VxWrkAudit, VxWrkError and VxWrkTask procedures.
CREATE TABLE vx_wrk_audit_log (
    wa_status CHAR(1),
    wa_job_name VARCHAR(64),
    wa_task_name VARCHAR(64),
    wa_sequence INTEGER,
    wa_message VARCHAR(1024),
    wa_db_code VARCHAR(10),
    wa_db_message VARCHAR(1024),
    wa_task_key INTEGER,
    wa_job_key INTEGER
);

CREATE TABLE vx_wrk_error_log (
    we_type CHAR(1),
    we_job_name VARCHAR(64),
    we_task_name VARCHAR(64),
    we_sequence INTEGER,
    we_message VARCHAR(1024),
    we_db_code VARCHAR(10),
    we_db_message VARCHAR(1024),
    we_task_key INTEGER,
    we_job_key INTEGER,
    we_further VARCHAR(10)
);

CREATE TABLE vx_wrk_task_log (
    wt_value_1 INTEGER, wt_value_2 INTEGER, wt_value_3 INTEGER, wt_value_4 INTEGER, wt_value_5 INTEGER,
    wt_value_6 INTEGER, wt_value_7 INTEGER, wt_value_8 INTEGER, wt_value_9 INTEGER, wt_value_10 INTEGER
);

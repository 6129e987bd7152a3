-- View definitions, job and task runs, schedulers and the documents of UI
-- configurations. Portable SQL that SQLite and PostgreSQL both accept.

ALTER TABLE vx_view_tab ADD COLUMN vt_view_where VARCHAR(4000);
ALTER TABLE vx_view_tab ADD COLUMN vt_lock_mode VARCHAR(24);
ALTER TABLE vx_dim_tab ADD COLUMN dt_view_where VARCHAR(4000);

ALTER TABLE vx_ui_config ADD COLUMN uc_description VARCHAR(256);
-- Holds more than a reader takes, so an over-long document can be stored and refused on reading.
ALTER TABLE vx_ui_config ADD COLUMN uc_config_json TEXT;

CREATE TABLE vx_wrk_job_run (
    wjr_sequence INTEGER,
    wjr_job_key INTEGER,
    wjr_name VARCHAR(64),
    wjr_status CHAR(1)
);

CREATE TABLE vx_wrk_task_run (
    wtr_sequence INTEGER,
    wtr_task_key INTEGER,
    wtr_job_key INTEGER,
    wtr_obj_key INTEGER,
    wtr_obj_type INTEGER,
    wtr_action_type INTEGER
);

CREATE TABLE vx_wrk_scheduler (
    vx_type_ind CHAR(1),
    vx_name VARCHAR(64),
    vx_host VARCHAR(64),
    vx_username VARCHAR(64),
    vx_stop_msg VARCHAR(256),
    vx_start_date TIMESTAMP,
    vx_active_date TIMESTAMP,
    vx_stop_date TIMESTAMP,
    vx_interval INTEGER,
    vx_version INTEGER,
    vx_job_count INTEGER,
    vx_poll_flag INTEGER,
    vx_shut_flag INTEGER
);

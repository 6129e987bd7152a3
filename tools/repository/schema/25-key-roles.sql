-- Key roles and build times of objects: the columns the short-name, change-state and
-- business-key readers select, on every per-type table whose columns the column
-- template does not blank.

ALTER TABLE vx_fact_tab ADD COLUMN ft_table_name VARCHAR(64);
ALTER TABLE vx_dim_tab ADD COLUMN dt_table_name VARCHAR(64);
ALTER TABLE vx_stage_tab ADD COLUMN st_table_name VARCHAR(64);
ALTER TABLE vx_agg_tab ADD COLUMN at_table_name VARCHAR(64);
ALTER TABLE vx_export_tab ADD COLUMN et_table_name VARCHAR(64);
ALTER TABLE vx_view_tab ADD COLUMN vt_table_name VARCHAR(64);
ALTER TABLE vx_join_tab ADD COLUMN jt_table_name VARCHAR(64);
ALTER TABLE vx_retro_tab ADD COLUMN rt_table_name VARCHAR(64);
ALTER TABLE vx_ods_tab ADD COLUMN ot_table_name VARCHAR(64);
ALTER TABLE vx_normal_tab ADD COLUMN nt_table_name VARCHAR(64);

ALTER TABLE vx_fact_tab ADD COLUMN ft_updated TIMESTAMP;
ALTER TABLE vx_fact_tab ADD COLUMN ft_dbmodified_dt TIMESTAMP;
ALTER TABLE vx_dim_tab ADD COLUMN dt_updated TIMESTAMP;
ALTER TABLE vx_dim_tab ADD COLUMN dt_dbmodified_dt TIMESTAMP;
ALTER TABLE vx_stage_tab ADD COLUMN st_updated TIMESTAMP;
ALTER TABLE vx_stage_tab ADD COLUMN st_dbmodified_dt TIMESTAMP;
ALTER TABLE vx_load_tab ADD COLUMN lt_updated TIMESTAMP;
ALTER TABLE vx_load_tab ADD COLUMN lt_dbmodified_dt TIMESTAMP;
ALTER TABLE vx_agg_tab ADD COLUMN at_updated TIMESTAMP;
ALTER TABLE vx_agg_tab ADD COLUMN at_dbmodified_dt TIMESTAMP;
ALTER TABLE vx_export_tab ADD COLUMN et_updated TIMESTAMP;
ALTER TABLE vx_export_tab ADD COLUMN et_dbmodified_dt TIMESTAMP;
ALTER TABLE vx_view_tab ADD COLUMN vt_updated TIMESTAMP;
ALTER TABLE vx_view_tab ADD COLUMN vt_dbmodified_dt TIMESTAMP;
ALTER TABLE vx_join_tab ADD COLUMN jt_updated TIMESTAMP;
ALTER TABLE vx_join_tab ADD COLUMN jt_dbmodified_dt TIMESTAMP;
ALTER TABLE vx_retro_tab ADD COLUMN rt_updated TIMESTAMP;
ALTER TABLE vx_retro_tab ADD COLUMN rt_dbmodified_dt TIMESTAMP;
ALTER TABLE vx_ods_tab ADD COLUMN ot_updated TIMESTAMP;
ALTER TABLE vx_ods_tab ADD COLUMN ot_dbmodified_dt TIMESTAMP;
ALTER TABLE vx_normal_tab ADD COLUMN nt_updated TIMESTAMP;
ALTER TABLE vx_normal_tab ADD COLUMN nt_dbmodified_dt TIMESTAMP;

ALTER TABLE vx_fact_col ADD COLUMN fc_business_key_ind CHAR(1);
ALTER TABLE vx_dim_col ADD COLUMN dc_business_key_ind CHAR(1);
ALTER TABLE vx_stage_col ADD COLUMN sc_business_key_ind CHAR(1);
ALTER TABLE vx_agg_col ADD COLUMN ac_business_key_ind CHAR(1);
ALTER TABLE vx_view_col ADD COLUMN vc_business_key_ind CHAR(1);
ALTER TABLE vx_join_col ADD COLUMN jc_business_key_ind CHAR(1);
ALTER TABLE vx_retro_col ADD COLUMN rc_business_key_ind CHAR(1);
ALTER TABLE vx_ods_col ADD COLUMN oc_business_key_ind CHAR(1);
ALTER TABLE vx_normal_col ADD COLUMN nc_business_key_ind CHAR(1);

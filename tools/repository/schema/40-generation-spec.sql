-- Generation spec and where clause of the object types that carry them, and the
-- custom texts of source mappings. Portable SQL that SQLite and PostgreSQL both
-- accept.

ALTER TABLE vx_fact_tab ADD COLUMN ft_gen_spec VARCHAR(4000);
ALTER TABLE vx_fact_tab ADD COLUMN ft_where VARCHAR(4000);
ALTER TABLE vx_dim_tab ADD COLUMN dt_gen_spec VARCHAR(4000);
ALTER TABLE vx_dim_tab ADD COLUMN dt_where VARCHAR(4000);
ALTER TABLE vx_stage_tab ADD COLUMN st_gen_spec VARCHAR(4000);
ALTER TABLE vx_stage_tab ADD COLUMN st_where VARCHAR(4000);
ALTER TABLE vx_agg_tab ADD COLUMN at_gen_spec VARCHAR(4000);
ALTER TABLE vx_agg_tab ADD COLUMN at_where VARCHAR(4000);
ALTER TABLE vx_view_tab ADD COLUMN vt_gen_spec VARCHAR(4000);
ALTER TABLE vx_view_tab ADD COLUMN vt_where VARCHAR(4000);
ALTER TABLE vx_join_tab ADD COLUMN jt_where VARCHAR(4000);
ALTER TABLE vx_ods_tab ADD COLUMN ot_gen_spec VARCHAR(4000);
ALTER TABLE vx_ods_tab ADD COLUMN ot_where VARCHAR(4000);
ALTER TABLE vx_normal_tab ADD COLUMN nt_gen_spec VARCHAR(4000);
ALTER TABLE vx_normal_tab ADD COLUMN nt_where VARCHAR(4000);
ALTER TABLE vx_source_mapping_tab ADD COLUMN smt_gen_spec VARCHAR(4000);
ALTER TABLE vx_source_mapping_tab ADD COLUMN smt_where VARCHAR(4000);
ALTER TABLE vx_source_mapping_xat ADD COLUMN smx_custom_gen_spec VARCHAR(4000);
ALTER TABLE vx_source_mapping_xat ADD COLUMN smx_custom_where VARCHAR(4000);

-- What the index statements of a target need beyond an index's name, type and columns:
-- storage, options per database type, filters and the include columns of SQL Server.
ALTER TABLE vx_index_header ADD COLUMN ih_key_type CHAR(1);
ALTER TABLE vx_index_header ADD COLUMN ih_foreign_flag CHAR(1);
ALTER TABLE vx_index_header ADD COLUMN ih_tablespace VARCHAR(64);
ALTER TABLE vx_index_header ADD COLUMN ih_initial_kb INTEGER;
ALTER TABLE vx_index_header ADD COLUMN ih_next_kb INTEGER;
ALTER TABLE vx_index_header ADD COLUMN ih_min_extents INTEGER;
ALTER TABLE vx_index_header ADD COLUMN ih_max_extents INTEGER;
ALTER TABLE vx_index_header ADD COLUMN ih_pct_increase INTEGER;
ALTER TABLE vx_index_header ADD COLUMN ih_partition_type CHAR(1);
ALTER TABLE vx_index_header ADD COLUMN ih_parallel INTEGER;
ALTER TABLE vx_index_header ADD COLUMN ih_buffer_pool_ind CHAR(1);
ALTER TABLE vx_index_header ADD COLUMN ih_pct_free INTEGER;
ALTER TABLE vx_index_header ADD COLUMN ih_index_partition VARCHAR(4000);
ALTER TABLE vx_index_header ADD COLUMN ih_index_order_by VARCHAR(4000);
ALTER TABLE vx_index_header ADD COLUMN ih_pct_free2 INTEGER;
ALTER TABLE vx_index_header ADD COLUMN ih_min_pct_used INTEGER;
ALTER TABLE vx_index_header ADD COLUMN ih_where VARCHAR(4000);
ALTER TABLE vx_index_col ADD COLUMN ic_foreign_table VARCHAR(64);
ALTER TABLE vx_index_col ADD COLUMN ic_foreign_column VARCHAR(64);
ALTER TABLE vx_index_col ADD COLUMN ic_include_flag CHAR(1);

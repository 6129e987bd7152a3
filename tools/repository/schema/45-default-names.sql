-- Names a repository gives the standard "dss_" columns: one row per standard column.
CREATE TABLE vx_meta_names (
    mn_object VARCHAR(64) NOT NULL,
    mn_name VARCHAR(256),
    mn_prefix VARCHAR(64),
    mn_postfix VARCHAR(64)
);

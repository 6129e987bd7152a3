SELECT d.distribution_policy_desc FROM sys.pdw_table_distribution_properties d WHERE d.object_id = object_id(N'dw''o.o''sales') ;
SELECT c.name FROM sys.pdw_column_distribution_properties d LEFT JOIN sys.columns c ON c.object_id = d.object_id AND c.column_id = d.column_id WHERE d.object_id = object_id(N'dw''o.o''sales') AND distribution_ordinal > 0 ORDER BY distribution_ordinal;

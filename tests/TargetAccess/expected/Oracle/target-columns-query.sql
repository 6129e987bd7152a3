SELECT column_name, data_type, data_length, NVL(data_precision, -1), NVL(data_scale, -1), nullable, data_default, '' FROM all_tab_columns WHERE table_name = ? AND owner = ? ORDER BY column_id ;

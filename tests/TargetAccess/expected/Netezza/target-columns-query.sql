SELECT attname, format_type, 0, 0, 0, attnotnull, coldefault, '' FROM _v_relation_column WHERE name = ? AND schema = ? ORDER BY attnum ;

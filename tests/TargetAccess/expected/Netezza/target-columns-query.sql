SELECT attname, format_type, 0, 0, 0, attnotnull, coldefault, '' FROM _v_relation_column WHERE UPPER(name) = UPPER(?) AND UPPER(schema) = UPPER(?) ORDER BY attnum ;

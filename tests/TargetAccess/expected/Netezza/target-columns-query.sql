SELECT attname, format_type, 0, 0, 0, attnotnull, coldefault, '' FROM _v_relation_column WHERE UPPER(name) = UPPER('o''sales') AND UPPER(schema) = UPPER('dw''o') ORDER BY attnum ;

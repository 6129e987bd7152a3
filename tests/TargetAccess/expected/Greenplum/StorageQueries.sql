SELECT pg_class.oid FROM pg_catalog.pg_class JOIN pg_catalog.pg_namespace ON pg_namespace.oid = pg_class.relnamespace WHERE pg_class.relname = ? AND   pg_namespace.nspname = ?  -- parameters: [o'sales] [dw'o]
SELECT spcname FROM pg_catalog.pg_class LEFT OUTER JOIN pg_catalog.pg_tablespace ON pg_tablespace.oid = pg_class.reltablespace WHERE pg_class.oid = 4711 ;
SELECT UNNEST(attrnums)  FROM   pg_catalog.gp_distribution_policy WHERE localoid = 4711 ;
SELECT attname FROM pg_catalog.pg_attribute WHERE attrelid = 4711 AND   attnum = 3 ;
SELECT attname FROM pg_catalog.pg_attribute WHERE attrelid = 4711 AND   attnum = 9 ;
SELECT attname FROM pg_catalog.pg_attribute WHERE attrelid = 4711 AND   attnum = 1 ;

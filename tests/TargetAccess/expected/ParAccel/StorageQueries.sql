SELECT pg_class.oid FROM pg_catalog.pg_class JOIN pg_catalog.pg_namespace ON pg_namespace.oid = pg_class.relnamespace WHERE pg_class.relname = ? AND   UPPER(pg_namespace.nspname) = UPPER(CURRENT_SCHEMA())  -- parameters: [o'sales]
SELECT spcname FROM pg_catalog.pg_class LEFT OUTER JOIN pg_catalog.pg_tablespace ON pg_tablespace.oid = pg_class.reltablespace WHERE pg_class.oid = 12 ;

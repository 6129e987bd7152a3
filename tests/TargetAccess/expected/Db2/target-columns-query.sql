SELECT colname, typename, length, length, scale,nulls,default, ''  FROM syscat.columns WHERE tabname = CAST(? AS VARCHAR(128)) AND tabschema = CAST(? AS VARCHAR(128)) ORDER BY colno ;

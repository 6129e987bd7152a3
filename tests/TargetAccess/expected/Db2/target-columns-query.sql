SELECT colname, typename, length, length, scale,nulls,default, ''  FROM syscat.columns WHERE UPPER(tabname) = UPPER('o''sales') AND UPPER(tabschema) = UPPER('dw''o') ORDER BY colno ;

SELECT tbspace, 0, 0, 0, 0, 0, pctfree, compression, volatile, append_mode, logindexbuild FROM syscat.tables WHERE tabschema = UPPER('dw''o') AND   tabname = UPPER('o''sales') ;

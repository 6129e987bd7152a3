ANALYZE TABLE dw.sales COMPUTE STATISTICS {VX_EOS}
ANALYZE TABLE dw.sales ESTIMATE STATISTICS SAMPLE 3 PERCENT {VX_EOS}
BEGIN dbms_stats.gather_table_stats(ownname=>'dw', tabname=>'sales' , cascade=>TRUE); END;{VX_EOS}
BEGIN dbms_stats.gather_table_stats(ownname=>'dw', tabname=>'sales' ,estimate_percent=>'3' , cascade=>TRUE); END;{VX_EOS}

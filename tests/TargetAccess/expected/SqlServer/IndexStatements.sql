CREATE CLUSTERED INDEX cx_sales ON dw.sales (sale_date) WITH (SORT_IN_TEMPDB = ON, DATA_COMPRESSION=PAGE , MAXDOP = 2, FILLFACTOR = 90) ON ix_space;{VX_EOS}
CREATE NONCLUSTERED INDEX ix_sales_customer ON dw.sales (customer_id,region) INCLUDE (amount) WHERE (region <> 'X') WITH (SORT_IN_TEMPDB = OFF, ONLINE = ON, MAXDOP = 1, FILLFACTOR = 5);{VX_EOS}
ALTER TABLE dw.sales ADD CONSTRAINT pk_sales PRIMARY KEY NONCLUSTERED (sale_id) WITH (SORT_IN_TEMPDB = OFF, MAXDOP = 4);{VX_EOS}
CREATE CLUSTERED COLUMNSTORE INDEX bx_sales ON dw.sales (region) WITH ( ONLINE = OFF );{VX_EOS}
CREATE NONCLUSTERED INDEX hx_sales ON dw.sales (UPPER(region)) WITH (SORT_IN_TEMPDB = OFF);{VX_EOS}
DROP INDEX dw.sales.cx_sales ;{VX_EOS}
DROP INDEX dw.sales.ix_sales_customer ;{VX_EOS}
ALTER TABLE dw.sales DROP CONSTRAINT pk_sales ;{VX_EOS}
DROP INDEX dw.sales.bx_sales ;{VX_EOS}
DROP INDEX dw.sales.hx_sales ;{VX_EOS}

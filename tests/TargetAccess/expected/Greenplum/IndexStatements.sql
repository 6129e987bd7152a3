CREATE INDEX cx_sales ON dw.sales USING BTREE (sale_date) WITH ( FILLFACTOR = 90 ) TABLESPACE ix_space;{VX_EOS}
ALTER TABLE dw.sales CLUSTER ON cx_sales{VX_EOS}
CREATE INDEX ix_sales_customer ON dw.sales USING BTREE (customer_id,region,amount) WITH ( FILLFACTOR = 5 ) WHERE (region <> 'X');{VX_EOS}
CREATE UNIQUE INDEX pk_sales ON dw.sales USING BTREE (sale_id);{VX_EOS}
CREATE INDEX bx_sales ON dw.sales USING BITMAP (region);{VX_EOS}
ALTER TABLE dw.sales CLUSTER ON bx_sales{VX_EOS}
CREATE INDEX hx_sales ON dw.sales USING BTREE (UPPER(region));{VX_EOS}
DROP INDEX dw.cx_sales ;{VX_EOS}
DROP INDEX dw.ix_sales_customer ;{VX_EOS}
DROP INDEX dw.pk_sales ;{VX_EOS}
DROP INDEX dw.bx_sales ;{VX_EOS}
DROP INDEX dw.hx_sales ;{VX_EOS}

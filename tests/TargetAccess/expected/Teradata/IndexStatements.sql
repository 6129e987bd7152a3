CREATE INDEX cx_sales (sale_date) ON dw.sales;{VX_EOS}
CREATE INDEX ix_sales_customer (customer_id,region,amount) ON dw.sales;{VX_EOS}
CREATE UNIQUE INDEX pk_sales (sale_id) ON dw.sales;{VX_EOS}
CREATE INDEX bx_sales (region) ON dw.sales;{VX_EOS}
CREATE HASH INDEX dw.hx_sales (UPPER(region)) ON dw.sales BY customer_id ORDER BY sale_date;{VX_EOS}
DROP INDEX cx_sales ON dw.sales ;{VX_EOS}
DROP INDEX ix_sales_customer ON dw.sales ;{VX_EOS}
DROP INDEX pk_sales ON dw.sales ;{VX_EOS}
DROP INDEX bx_sales ON dw.sales ;{VX_EOS}
DROP HASH INDEX dw.hx_sales ;{VX_EOS}

CREATE CLUSTERED INDEX cx_sales ON dw.sales (sale_date);{VX_EOS}
CREATE NONCLUSTERED INDEX ix_sales_customer ON dw.sales (customer_id,region,amount);{VX_EOS}
CREATE UNIQUE NONCLUSTERED INDEX pk_sales ON dw.sales (sale_id);{VX_EOS}
CREATE CLUSTERED COLUMNSTORE INDEX bx_sales ON dw.sales;{VX_EOS}
CREATE NONCLUSTERED INDEX hx_sales ON dw.sales (UPPER(region));{VX_EOS}
DROP INDEX cx_sales ON dw.sales ;{VX_EOS}
DROP INDEX ix_sales_customer ON dw.sales ;{VX_EOS}
DROP INDEX pk_sales ON dw.sales ;{VX_EOS}
DROP INDEX bx_sales ON dw.sales ;{VX_EOS}
DROP INDEX hx_sales ON dw.sales ;{VX_EOS}

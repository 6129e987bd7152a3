CREATE INDEX dw.cx_sales ON dw.sales (sale_date);{VX_EOS}
CREATE INDEX dw.ix_sales_customer ON dw.sales (customer_id,region,amount);{VX_EOS}
CREATE UNIQUE INDEX dw.pk_sales ON dw.sales (sale_id);{VX_EOS}
CREATE INDEX dw.bx_sales ON dw.sales (region);{VX_EOS}
CREATE INDEX dw.hx_sales ON dw.sales (UPPER(region));{VX_EOS}
DROP INDEX dw.cx_sales ;{VX_EOS}
DROP INDEX dw.ix_sales_customer ;{VX_EOS}
DROP INDEX dw.pk_sales ;{VX_EOS}
DROP INDEX dw.bx_sales ;{VX_EOS}
DROP INDEX dw.hx_sales ;{VX_EOS}

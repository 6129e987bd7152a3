CREATE INDEX dw.cx_sales ON dw.sales (sale_date) CLUSTER PCTFREE 90 LEVEL2 PCTFREE 5 MINPCTUSED 10 COLLECT STATISTICS;{VX_EOS}
CREATE INDEX dw.ix_sales_customer ON dw.sales (customer_id,region,amount) PCTFREE 5;{VX_EOS}
ALTER TABLE dw.sales ADD CONSTRAINT pk_sales PRIMARY KEY (sale_id);{VX_EOS}
CREATE INDEX dw.bx_sales ON dw.sales (region) CLUSTER;{VX_EOS}
CREATE INDEX dw.hx_sales ON dw.sales (UPPER(region));{VX_EOS}
DROP INDEX dw.cx_sales ;{VX_EOS}
DROP INDEX dw.ix_sales_customer ;{VX_EOS}
ALTER TABLE dw.sales DROP CONSTRAINT pk_sales ;{VX_EOS}
DROP INDEX dw.bx_sales ;{VX_EOS}
DROP INDEX dw.hx_sales ;{VX_EOS}

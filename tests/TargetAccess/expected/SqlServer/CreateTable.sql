CREATE TABLE dw.sales (
  store_key integer NOT NULL, product_key integer NOT NULL 
, sale_date date NOT NULL, quantity integer DEFAULT 0 
, amount decimal(18,2) DEFAULT 0.00, currency_code char(3) CHARACTER SET LATIN  
, a_rather_long_column_name_for_the_sales_note varchar(2000)) 
ON ts_facts 
WITH ( DATA_COMPRESSION=PAGE ) 
PARTITION BY RANGE (sale_date) 
<EOS>{VX_EOS}
exec sys.sp_tableoption N'dw.sales', 'vardecimal storage format', 'on';{VX_EOS}

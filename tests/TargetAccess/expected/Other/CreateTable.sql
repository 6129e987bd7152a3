CREATE TABLE dw.sales (
  store_key integer NOT NULL, product_key integer NOT NULL 
, sale_date date NOT NULL, quantity integer DEFAULT 0 
, amount decimal(18,2) DEFAULT 0.00, currency_code char(3) CHARACTER SET LATIN  
, a_rather_long_column_name_for_the_sales_note varchar(2000)) 
PARTITION BY RANGE (sale_date) 
<EOS>{VX_EOS}

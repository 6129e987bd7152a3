CREATE MULTISET TABLE dw.sales  
, NO FALLBACK  
, FREESPACE = 20 PERCENT 
, MAXIMUM DATABLOCKSIZE (
  store_key integer NOT NULL, product_key integer NOT NULL 
, sale_date date FORMAT 'YYYY-MM-DD' TITLE 'Sale''s date' NOT NULL 
, quantity integer DEFAULT 0, amount decimal(18,2) DEFAULT 0.00 
, currency_code char(3) COMPRESS ('EUR','USD') NOT CASESPECIFIC CHARACTER SET LATIN  
, a_rather_long_column_name_for_the_sales_note varchar(2000)) 
UNIQUE PRIMARY INDEX sales_pi (store_key,product_key) 
PARTITION BY RANGE (sale_date) 
<EOS>{VX_EOS}

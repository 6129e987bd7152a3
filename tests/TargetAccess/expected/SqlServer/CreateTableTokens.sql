CREATE TABLE $OBJECT$ (
  store_key integer NOT NULL -- load_sales.store_key 
, product_key integer NOT NULL -- load_sales.product_key 
, sale_date date NOT NULL -- load_sales.sale_date 
, quantity integer DEFAULT 0 -- load_sales.quantity 
, amount decimal(18,2) DEFAULT 0.00 -- load_sales.amount 
, currency_code char(3) CHARACTER SET LATIN  -- load_sales.currency_code 
, a_rather_long_column_name_for_the_sales_note varchar(2000) -- load_sales.note 
) 
ON $FILEGROUP$ 
WITH ( DATA_COMPRESSION=PAGE ) 
PARTITION BY RANGE (sale_date) 
<EOS>{VX_EOS}
exec sys.sp_tableoption N'$OBJECT$', 'vardecimal storage format', 'on';{VX_EOS}

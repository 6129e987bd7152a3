-- 16 102 sales - label: Alter name from title.
ALTER TABLE dw.sales CHANGE title label string{VX_EOS}
-- 32 103 sales - amount: Alter data type to bigint.
ALTER TABLE dw.sales CHANGE amount amount bigint{VX_EOS}
-- 8 104 sales - added: Add Column added.
ALTER TABLE dw.sales ADD COLUMNS (added date){VX_EOS}
-- 256 -1 sales - gone, old: Drop Column(s) gone, old
ALTER TABLE dw.sales REPLACE COLUMNS (store_key int, label string, amount bigint, added date){VX_EOS}

-- 16 102 sales - label: Alter name from title.
ALTER TABLE dw.sales RENAME COLUMN title TO label{VX_EOS}
-- 160 103 sales - amount: Alter data type to NUMERIC(12,2) & \r\n default to 0.
ALTER TABLE dw.sales MODIFY COLUMN (amount NUMERIC(12,2)){VX_EOS}
ALTER TABLE dw.sales ALTER COLUMN amount SET DEFAULT 0{VX_EOS}
-- 1024 104 sales - note: Alter nulls to FALSE.
-- 1024 105 sales - added: Add Column added.
ALTER TABLE dw.sales ADD added DATE NULL {VX_EOS}
-- 256 -1 sales - gone: Drop Column gone.
ALTER TABLE dw.sales DROP COLUMN gone CASCADE{VX_EOS}

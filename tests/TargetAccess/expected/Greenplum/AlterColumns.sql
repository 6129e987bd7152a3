-- 16 102 sales - label: Alter name from title.
ALTER TABLE dw.sales RENAME COLUMN title TO label{VX_EOS}
-- 160 103 sales - amount: Alter data type to numeric(12,2) & \r\n default to .
ALTER TABLE dw.sales ALTER COLUMN amount TYPE numeric(12,2){VX_EOS}
ALTER TABLE dw.sales ALTER COLUMN amount DROP DEFAULT{VX_EOS}
-- 64 104 sales - note: Alter nulls to FALSE.
ALTER TABLE dw.sales ALTER COLUMN note SET NOT NULL{VX_EOS}
-- 1024 105 sales - counter: Alter data type to bigserial & \r\n default to 7.
-- 1024 106 sales - added: Add Column added.
ALTER TABLE dw.sales ADD added date NULL DEFAULT now(){VX_EOS}
-- 256 -1 sales - gone: Drop Column gone.

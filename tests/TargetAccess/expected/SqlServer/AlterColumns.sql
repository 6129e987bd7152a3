-- 16 102 sales - label: Alter name from title.
EXEC sp_rename N'dw.sales.title',N'label', 'COLUMN'{VX_EOS}
-- 96 103 sales - amount: Alter data type to decimal(12,2) & \r\n nulls to FALSE.
ALTER TABLE dw.sales ALTER COLUMN amount decimal(12,2) NOT NULL{VX_EOS}
-- 64 104 sales - note: Alter nulls to FALSE.
ALTER TABLE dw.sales ALTER COLUMN note varchar(200) NOT NULL{VX_EOS}
-- 128 105 sales - rate: Alter default to 1.
ALTER TABLE dw.sales DROP CONSTRAINT DF_rate{VX_EOS}
ALTER TABLE dw.sales ADD DEFAULT 1 FOR rate{VX_EOS}
-- 8 106 sales - added: Add Column added.
ALTER TABLE dw.sales ADD added date NULL DEFAULT getdate(){VX_EOS}
-- 256 -1 sales - gone: Drop Column gone.
ALTER TABLE dw.sales DROP CONSTRAINT DF_gone{VX_EOS}
ALTER TABLE dw.sales DROP COLUMN gone{VX_EOS}

-- 16 102 sales - label: Alter name from title.
ALTER TABLE dw.sales RENAME title TO label{VX_EOS}
-- 512 103 sales - amount: Alter data type to DECIMAL(12,2) & \r\n nulls to FALSE.
ALTER TABLE dw.sales ADD vx_temp_new DECIMAL(12,2) NULL        {VX_EOS}
UPDATE dw.sales SET vx_temp_new = amount{VX_EOS}
ALTER TABLE dw.sales DROP amount{VX_EOS}
ALTER TABLE dw.sales RENAME vx_temp_new TO amount{VX_EOS}
ALTER TABLE dw.sales ADD amount NOT NULL{VX_EOS}
-- 192 104 sales - note: Alter nulls to FALSE & \r\n default to 'x'.
ALTER TABLE dw.sales ADD note DEFAULT 'x' NOT NULL{VX_EOS}
-- 8 105 sales - added: Add Column added.
ALTER TABLE dw.sales ADD added DATE  NULL       {VX_EOS}
-- 256 -1 sales - gone: Drop Column gone.
ALTER TABLE dw.sales DROP gone{VX_EOS}

execute sp_rename N'"s''1".sales', N'sales_new';{VX_EOS}
execute sp_rename N'"s''1".sales_v', N'sales_v2';{VX_EOS}
ALTER SCHEMA s2 TRANSFER "s'1".sales;{VX_EOS}

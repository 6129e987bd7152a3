EXECUTE sp_addextendedproperty N'Comment', N'it''s the table' , N'schema' , N's''1', N'table' ,N'sales';{VX_EOS}
EXECUTE sp_addextendedproperty N'Comment', N'it''s a column' , N'schema' , N's''1', N'table' ,N'sales', N'column', N'amount';{VX_EOS}
EXECUTE sp_addextendedproperty N'Comment', N'it''s the view' , N'schema' , N's''1', N'view' ,N'sales_v';{VX_EOS}

EXECUTE sp_addextendedproperty N'Comment', N'c' , N'schema' , N's7', N'table' ,N'lc\\

b';{VX_EOS}
EXECUTE sp_addextendedproperty N'Comment', N'c' , N'schema' , N's7', N'table' ,N't表', N'column', N'列\\

x';{VX_EOS}
execute sp_rename N's7.[lc\\

b]', N'lc_new';{VX_EOS}
sp_rename @objname = N's7.[lc\\

b].ix_1' ,@newname = N'ix\\

2' ,@objtype = 'INDEX';{VX_EOS}

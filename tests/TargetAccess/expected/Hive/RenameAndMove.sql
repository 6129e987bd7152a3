ALTER TABLE `s'1`.sales RENAME TO `s'1`.sales_new;{VX_EOS}
ALTER VIEW `s'1`.sales_v RENAME TO `s'1`.sales_v2;{VX_EOS}
ALTER TABLE db.`s'1`.sales RENAME TO db.sales;{VX_EOS}

ALTER TABLE "s'1".sales RENAME TO sales_new{VX_EOS}
RENAME sales_v TO sales_v2{VX_EOS}

RENAME "s'1".sales TO "s'1".sales_new;{VX_EOS}
RENAME "s'1".sales_v TO "s'1".sales_v2;{VX_EOS}
ALTER TABLE "s'1".sales SET SCHEMA s2;{VX_EOS}

RENAME TABLE "s'1".sales TO "s'1".sales_new;{VX_EOS}
RENAME VIEW "s'1".sales_v TO "s'1".sales_v2;{VX_EOS}

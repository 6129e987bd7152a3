RENAME TABLE "s'1".sales TO sales_new;{VX_EOS}
RENAME TABLE "s'1".sales_v TO sales_v2;{VX_EOS}

RENAME OBJECT sales TO sales_new;{VX_EOS}
RENAME OBJECT sales_v TO sales_v2;{VX_EOS}
ALTER SCHEMA s2 TRANSFER "s'1".sales;{VX_EOS}

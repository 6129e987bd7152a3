CREATE SEQUENCE "s'1".sales_seq;{VX_EOS}
DROP SEQUENCE "s'1".sales_seq;{VX_EOS}

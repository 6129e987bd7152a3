COMMENT ON TABLE "s'1".sales IS 'it''s the table' ;{VX_EOS}
COMMENT ON COLUMN "s'1".sales.amount IS 'it''s a column' ;{VX_EOS}
COMMENT ON VIEW "s'1".sales_v IS 'it''s the view' ;{VX_EOS}

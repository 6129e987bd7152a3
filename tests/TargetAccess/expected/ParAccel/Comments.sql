COMMENT ON TABLE "s'1".sales IS E'it''s the table' ;{VX_EOS}
COMMENT ON COLUMN "s'1".sales.amount IS E'it''s a column' ;{VX_EOS}
COMMENT ON VIEW "s'1".sales_v IS E'it''s the view' ;{VX_EOS}

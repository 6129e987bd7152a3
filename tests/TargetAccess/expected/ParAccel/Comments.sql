COMMENT ON TABLE "s'1".sales IS $vxl$it's the table$vxl$ ;{VX_EOS}
COMMENT ON COLUMN "s'1".sales.amount IS $vxl$it's a column$vxl$ ;{VX_EOS}
COMMENT ON VIEW "s'1".sales_v IS $vxl$it's the view$vxl$ ;{VX_EOS}

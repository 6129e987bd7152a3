REPLACE VIEW dw.sales.v79(
ca, 
cb, 
cc, 
cd) 
AS 
LOCK TABLE src_a FOR ACCESS
LOCK TABLE src_b FOR ACCESS
SELECT DISTINCT 
src_a.a (TITLE 'Amount''s') , 
SRC_A.b, 
src_b.c, 
a + 1 
FROM src_a src_a 
   , src_b src_b  
WHERE a > 0{VX_EOS}
CREATE VIEW $OBJECT$(
ca, 
cb, 
cc, 
cd)
AS
LOCK ROW FOR ACCESS
SELECT 
src_a.a (TITLE 'Amount''s') , 
SRC_A.b, 
src_b.c, 
a + 1 
 FROM src_a JOIN src_b ON src_a.a = src_b.c{VX_EOS}
REPLACE VIEW rdb.v79_r1 
AS 
LOCK TABLE dw.sales.v79 FOR ACCESS 
SELECT ca (TITLE 'Amount''s'), 
       cb, 
       cc, 
       cd 
FROM dw.sales.v79 
;{VX_EOS}
REPLACE VIEW v79_r2 
AS 
LOCK ROW FOR ACCESS 
SELECT ca (TITLE 'Amount''s'), 
       cb, 
       cc, 
       cd 
FROM dw.sales.v79 
WHERE ca > 1;{VX_EOS}
DROP VIEW rdb.rsch.v79_r1;{VX_EOS}
DROP VIEW v79_r2;{VX_EOS}
DROP VIEW dw.sales.v79;{VX_EOS}

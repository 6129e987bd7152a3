ALTER VIEW sales.v79(
ca, 
cb, 
cc, 
cd) 
AS 
SELECT DISTINCT 
src_a.a, 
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
SELECT 
src_a.a, 
SRC_A.b, 
src_b.c, 
a + 1 
 FROM src_a JOIN src_b ON src_a.a = src_b.c{VX_EOS}
ALTER VIEW rsch.v79_r1 
AS 
SELECT ca, 
       cb, 
       cc, 
       cd 
FROM dw.sales.v79 
;{VX_EOS}
ALTER VIEW v79_r2 
AS 
SELECT ca, 
       cb, 
       cc, 
       cd 
FROM dw.sales.v79 
WHERE ca > 1;{VX_EOS}
DROP VIEW rsch.v79_r1;{VX_EOS}
DROP VIEW v79_r2;{VX_EOS}
DROP VIEW sales.v79;{VX_EOS}

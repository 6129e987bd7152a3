-- The repository's save procedure on PostgreSQL: stores a procedure's code, given
-- in up to ten parts, as numbered lines the way the row-by-row save does (each line
-- up to and including its LF, the rest trimmed and kept when not empty). The text is
-- the procedure's whole code, so it replaces the lines stored before, within the
-- call's one transaction: a failure keeps the old lines. The probe (key 0, first
-- part 'CHECKIT') answers -99; a save answers the number of lines stored.

CREATE PROCEDURE Vx_Procedure_Save(p_key INTEGER, p1 VARCHAR, p2 VARCHAR, p3 VARCHAR, p4 VARCHAR, p5 VARCHAR,
                                   p6 VARCHAR, p7 VARCHAR, p8 VARCHAR, p9 VARCHAR, p10 VARCHAR,
                                   INOUT p_message VARCHAR, INOUT p_result INTEGER)
LANGUAGE plpgsql AS $$
DECLARE
    v_text TEXT := p1 || p2 || p3 || p4 || p5 || p6 || p7 || p8 || p9 || p10;
    v_line_no INTEGER := 0;
    v_at INTEGER;
BEGIN
    IF p_key = 0 AND p1 = 'CHECKIT' THEN
        p_message := 'Fast save available';
        p_result := -99;
        RETURN;
    END IF;
    DELETE FROM vx_pro_line WHERE pl_obj_key = p_key;
    LOOP
        v_at := position(E'\n' IN v_text);
        EXIT WHEN v_at = 0;
        v_line_no := v_line_no + 1;
        INSERT INTO vx_pro_line VALUES (p_key, v_line_no, substr(v_text, 1, v_at));
        v_text := substr(v_text, v_at + 1);
    END LOOP;
    v_text := btrim(v_text, E' \t\r\n\f\v');
    IF v_text <> '' THEN
        v_line_no := v_line_no + 1;
        INSERT INTO vx_pro_line VALUES (p_key, v_line_no, v_text);
    END IF;
    p_message := 'Procedure saved';
    p_result := v_line_no;
END $$;

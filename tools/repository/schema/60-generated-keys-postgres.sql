-- Keys that the suite inserts as NULL, filled from a sequence on PostgreSQL as
-- SQLite fills an INTEGER PRIMARY KEY. The sequences start above the keys that
-- tests write themselves.

CREATE SEQUENCE vx_generated_key_seq START WITH 1000000;

CREATE FUNCTION vx_fill_generated_key() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    -- Nested tests: a field of another table's row must never be evaluated.
    IF TG_TABLE_NAME = 'vx_dbc_target' THEN
        IF NEW.dt_target_key IS NULL THEN
            NEW.dt_target_key := nextval('vx_generated_key_seq');
        END IF;
    ELSIF TG_TABLE_NAME = 'vx_hie_header' THEN
        IF NEW.hh_hie_key IS NULL THEN
            NEW.hh_hie_key := nextval('vx_generated_key_seq');
        END IF;
    ELSIF TG_TABLE_NAME = 'vx_table_joins' THEN
        IF NEW.tj_join_key IS NULL THEN
            NEW.tj_join_key := nextval('vx_generated_key_seq');
        END IF;
    END IF;
    RETURN NEW;
END $$;

CREATE TRIGGER vx_dbc_target_key BEFORE INSERT ON vx_dbc_target
    FOR EACH ROW EXECUTE FUNCTION vx_fill_generated_key();
CREATE TRIGGER vx_hie_header_key BEFORE INSERT ON vx_hie_header
    FOR EACH ROW EXECUTE FUNCTION vx_fill_generated_key();
CREATE TRIGGER vx_table_joins_key BEFORE INSERT ON vx_table_joins
    FOR EACH ROW EXECUTE FUNCTION vx_fill_generated_key();

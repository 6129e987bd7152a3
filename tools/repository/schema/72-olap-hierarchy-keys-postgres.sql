-- Keys of OLAP hierarchies and levels that the suite inserts as NULL, filled from
-- the generated-key sequence on PostgreSQL as SQLite fills an INTEGER PRIMARY KEY.
-- The trigger's argument names the key column, so one function serves each table.

CREATE FUNCTION vx_fill_named_key() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF to_jsonb(NEW) ->> TG_ARGV[0] IS NULL THEN
        NEW := jsonb_populate_record(NEW, jsonb_build_object(TG_ARGV[0], nextval('vx_generated_key_seq')));
    END IF;
    RETURN NEW;
END $$;

CREATE TRIGGER vx_olap_dim_hie_key BEFORE INSERT ON vx_olap_dim_hie
    FOR EACH ROW EXECUTE FUNCTION vx_fill_named_key('odh_hie_key');
CREATE TRIGGER vx_olap_dim_hie_level_key BEFORE INSERT ON vx_olap_dim_hie_level
    FOR EACH ROW EXECUTE FUNCTION vx_fill_named_key('odhl_level_key');

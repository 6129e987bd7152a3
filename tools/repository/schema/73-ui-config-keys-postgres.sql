-- UI configuration keys that an insert leaves NULL, filled from a sequence on
-- PostgreSQL as SQLite fills an INTEGER PRIMARY KEY.

CREATE SEQUENCE vx_ui_config_key_seq START WITH 1000000;

CREATE FUNCTION vx_fill_ui_config_key() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF NEW.uc_key IS NULL THEN
        NEW.uc_key := nextval('vx_ui_config_key_seq');
    END IF;
    RETURN NEW;
END $$;

CREATE TRIGGER vx_ui_config_key BEFORE INSERT ON vx_ui_config
    FOR EACH ROW EXECUTE FUNCTION vx_fill_ui_config_key();

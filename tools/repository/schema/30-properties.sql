-- Extended properties: variables defined once, with values set per object or connection.
CREATE TABLE vx_ext_prop_def (
    epd_key INTEGER PRIMARY KEY,
    epd_variable_name VARCHAR(256),
    epd_description VARCHAR(256)
);

CREATE TABLE vx_ext_prop_value (
    epv_obj_key INTEGER,
    epv_def_key INTEGER,
    epv_value VARCHAR(4000)
);

-- Code saving and procedure and script information: the header columns their
-- readers use, the user table and template lines. Added columns go to the end, as
-- readers address some headers by position.

ALTER TABLE vx_pro_header ADD COLUMN ph_lock_ind CHAR(1);
ALTER TABLE vx_pro_header ADD COLUMN ph_template_key INTEGER;
ALTER TABLE vx_pro_header ADD COLUMN ph_purpose VARCHAR(512);
ALTER TABLE vx_pro_header ADD COLUMN ph_status VARCHAR(192);
ALTER TABLE vx_pro_header ADD COLUMN ph_compiled TIMESTAMP;
ALTER TABLE vx_pro_header ADD COLUMN ph_user_key INTEGER;
ALTER TABLE vx_pro_header ADD COLUMN ph_doc_3 VARCHAR(4000);

ALTER TABLE vx_scr_header RENAME COLUMN sh_language_key TO sh_script_language_key;
ALTER TABLE vx_scr_header ADD COLUMN sh_lock_ind CHAR(1);
ALTER TABLE vx_scr_header ADD COLUMN sh_compiled TIMESTAMP;
ALTER TABLE vx_scr_header ADD COLUMN sh_user_key INTEGER;
ALTER TABLE vx_scr_header ADD COLUMN sh_doc_3 VARCHAR(4000);

CREATE TABLE vx_user_adm (
    ua_user_key INTEGER PRIMARY KEY,
    ua_name VARCHAR(64)
);

CREATE TABLE vx_tem_line (
    tl_obj_key INTEGER,
    tl_line_no INTEGER,
    tl_line VARCHAR(4000),
    PRIMARY KEY (tl_obj_key, tl_line_no)
);

-- The repository's work-log procedures on PostgreSQL. The PostgreSQL ODBC driver
-- (13.x) runs the ODBC call escape "{call ...}" of an ODBC 2 application as CALL.

CREATE PROCEDURE VxWrkAudit(p_status VARCHAR, p_job_name VARCHAR, p_task_name VARCHAR, p_sequence INTEGER,
                           p_message VARCHAR, p_db_code VARCHAR, p_db_message VARCHAR, p_task_key INTEGER,
                           p_job_key INTEGER)
LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO vx_wrk_audit_log VALUES (p_status, p_job_name, p_task_name, p_sequence, p_message, p_db_code,
                                         p_db_message, p_task_key, p_job_key);
END $$;

CREATE PROCEDURE VxWrkError(p_type VARCHAR, p_job_name VARCHAR, p_task_name VARCHAR, p_sequence INTEGER,
                           p_message VARCHAR, p_db_code VARCHAR, p_db_message VARCHAR, p_task_key INTEGER,
                           p_job_key INTEGER, p_further VARCHAR)
LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO vx_wrk_error_log VALUES (p_type, p_job_name, p_task_name, p_sequence, p_message, p_db_code,
                                         p_db_message, p_task_key, p_job_key, p_further);
END $$;

CREATE PROCEDURE VxWrkTask(v1 INTEGER, v2 INTEGER, v3 INTEGER, v4 INTEGER, v5 INTEGER, v6 INTEGER, v7 INTEGER,
                          v8 INTEGER, v9 INTEGER, v10 INTEGER)
LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO vx_wrk_task_log VALUES (v1, v2, v3, v4, v5, v6, v7, v8, v9, v10);
END $$;

// A test repository with connections, targets and objects placed on them, for the target readers and writers.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositorySuite.h"

namespace VxlTest {

// Connections 9501-9506, targets 9601-9607 and objects 9701-9712 (9712 left to the tests):
//   9501 'Tgt Warehouse' ODBC, the data warehouse's, targets alpha (9602), beta (9601), gamma (9603)
//   9502 'Tabular Conn' analysis server of database type 12, target tab (9604)
//   9503 'Lonely' Database on Oracle (5), no targets, NULL attributes
//   9504 'Host' UNIX/Linux, target hosttgt (9605)
//   9505 'Cube Conn' analysis server of type 9, no targets
//   9506 'No Dsn' ODBC without a data source, target nodsn (9606)
//   target 9607 'orphan' has no connection (NULL)
// Objects: 9701 fact table "Fact O'Neil" on beta with index 9710; 9702-9706 views on
// alpha; 9707 on tab; 9708 without target; 9709 a procedure on beta whose header
// names connection 9501; 9711 on target 0.
class TargetRepositoryTest : public VxlTest::RepositorySuite {
protected:
    void Arrange() override {
        for (const char* sql : {
                 "INSERT INTO vx_dbc_connect (dc_obj_key, dc_name, dc_type, dc_odbc_source, dc_extract_userid, "
                 "dc_extract_pwd, dc_db_type_ind, dc_attributes) VALUES (9501, 'Tgt Warehouse', 'O', 'WhDsn', "
                 "'etl', 'pw', 0, 'DataWarehouse;')",
                 "INSERT INTO vx_dbc_connect (dc_obj_key, dc_name, dc_type, dc_db_type_ind, dc_attributes) VALUES "
                 "(9502, 'Tabular Conn', 'M', 12, '')",
                 "INSERT INTO vx_dbc_connect (dc_obj_key, dc_name, dc_type, dc_db_type_ind) VALUES "
                 "(9503, 'Lonely', 'D', 5)",
                 "INSERT INTO vx_dbc_connect (dc_obj_key, dc_name, dc_type) VALUES (9504, 'Host', 'U')",
                 "INSERT INTO vx_dbc_connect (dc_obj_key, dc_name, dc_type, dc_db_type_ind) VALUES "
                 "(9505, 'Cube Conn', 'M', 9)",
                 "INSERT INTO vx_dbc_connect (dc_obj_key, dc_name, dc_type, dc_odbc_source, dc_db_type_ind) VALUES "
                 "(9506, 'No Dsn', 'O', '', 2)",
                 "INSERT INTO vx_dbc_target VALUES (9601, 9501, 'beta', 'whdb', 'dbo', 'http://u', '/w', "
                 "'TGTOWNER=own;TGTCOLOR=000000255;')",
                 "INSERT INTO vx_dbc_target VALUES (9602, 9501, 'alpha', 'adb', 'as', '', '', 'TGTTEMPDB=scratch;')",
                 "INSERT INTO vx_dbc_target VALUES (9603, 9501, 'gamma', NULL, NULL, NULL, NULL, NULL)",
                 "INSERT INTO vx_dbc_target (dt_target_key, dt_connect_key, dt_name) VALUES (9604, 9502, 'tab')",
                 "INSERT INTO vx_dbc_target (dt_target_key, dt_connect_key, dt_name) VALUES (9605, 9504, 'hosttgt')",
                 "INSERT INTO vx_dbc_target (dt_target_key, dt_connect_key, dt_name, dt_database) VALUES "
                 "(9606, 9506, 'nodsn', 'nd')",
                 "INSERT INTO vx_dbc_target (dt_target_key, dt_name) VALUES (9607, 'orphan')",
                 "INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key, oo_target_key) VALUES "
                 "(9701, 'Fact O''Neil', 5, 9601), (9702, 'v2', 18, 9602), (9703, 'v3', 18, 9602), "
                 "(9704, 'v4', 18, 9602), (9705, 'v5', 18, 9602), (9706, 'v6', 18, 9602), (9707, 'tabobj', 5, 9604), "
                 "(9708, 'loose', 5, NULL), (9709, 'proc', 1, 9601), (9710, 'ix', 10, 9601), (9711, 'zero', 6, 0)",
                 "INSERT INTO vx_index_header (ih_index_key, ih_obj_key, ih_index_name) VALUES (9710, 9701, 'ix')",
                 "INSERT INTO vx_pro_header (ph_obj_key, ph_name, ph_connect_key) VALUES (9709, 'proc', 9501)",
             }) {
            db->Execute(sql);
        }
    }

    void Cleanup() override {
        db->Execute("DELETE FROM vx_dbc_connect WHERE dc_obj_key BETWEEN 9501 AND 9506");
        db->Execute("DELETE FROM vx_dbc_target WHERE dt_target_key BETWEEN 9601 AND 9607");
        db->Execute("DELETE FROM vx_obj_object WHERE oo_obj_key BETWEEN 9701 AND 9712");
        db->Execute("DELETE FROM vx_index_header WHERE ih_index_key = 9710");
        db->Execute("DELETE FROM vx_pro_header WHERE ph_obj_key = 9709");
    }
    std::string Value(const std::string& sql) { return db->Scalar(sql).value_or("<NULL>"); }

    CVxlMetaCom meta;
};

inline std::string DataSourceTestName(const ::testing::TestParamInfo<TestDataSource>& parameter) {
    return DataSourceName(parameter.param);
}

}  // namespace VxlTest

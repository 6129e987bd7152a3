// A test repository with connections, targets and objects placed on them, for the target readers and writers.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositorySuite.h"

namespace VxlTest {

inline constexpr KeyRange kTargetRepositoryKeys = RepositoryKeys("TargetRepositoryTest");

// Connections @1-@6, targets @101-@107 and objects @201-@212 (@212 left to the tests):
//   @1 'Tgt Warehouse' ODBC, the data warehouse's, targets alpha (@102), beta (@101), gamma (@103)
//   @2 'Tabular Conn' analysis server of database type 12, target tab (@104)
//   @3 'Lonely' Database on Oracle (5), no targets, NULL attributes
//   @4 'Host' UNIX/Linux, target hosttgt (@105)
//   @5 'Cube Conn' analysis server of type 9, no targets
//   @6 'No Dsn' ODBC without a data source, target nodsn (@106)
//   target @107 'orphan' has no connection (NULL)
// Objects: @201 fact table "Fact O'Neil" on beta with index @210; @202-@206 views on
// alpha; @207 on tab; @208 without target; @209 a procedure on beta whose header
// names connection @1; @211 on target 0.
class TargetRepositoryTest : public VxlTest::RepositorySuite {
protected:
    TargetRepositoryTest() : RepositorySuite(kTargetRepositoryKeys) {}

    void Arrange() override {
        for (const char* sql : {
                 "INSERT INTO vx_dbc_connect (dc_obj_key, dc_name, dc_type, dc_odbc_source, dc_extract_userid, "
                 "dc_extract_pwd, dc_db_type_ind, dc_attributes) VALUES (@1, 'Tgt Warehouse', 'O', 'WhDsn', "
                 "'etl', 'pw', 0, 'DataWarehouse;')",
                 "INSERT INTO vx_dbc_connect (dc_obj_key, dc_name, dc_type, dc_db_type_ind, dc_attributes) VALUES "
                 "(@2, 'Tabular Conn', 'M', 12, '')",
                 "INSERT INTO vx_dbc_connect (dc_obj_key, dc_name, dc_type, dc_db_type_ind) VALUES "
                 "(@3, 'Lonely', 'D', 5)",
                 "INSERT INTO vx_dbc_connect (dc_obj_key, dc_name, dc_type) VALUES (@4, 'Host', 'U')",
                 "INSERT INTO vx_dbc_connect (dc_obj_key, dc_name, dc_type, dc_db_type_ind) VALUES "
                 "(@5, 'Cube Conn', 'M', 9)",
                 "INSERT INTO vx_dbc_connect (dc_obj_key, dc_name, dc_type, dc_odbc_source, dc_db_type_ind) VALUES "
                 "(@6, 'No Dsn', 'O', '', 2)",
                 "INSERT INTO vx_dbc_target VALUES (@101, @1, 'beta', 'whdb', 'dbo', 'http://u', '/w', "
                 "'TGTOWNER=own;TGTCOLOR=000000255;')",
                 "INSERT INTO vx_dbc_target VALUES (@102, @1, 'alpha', 'adb', 'as', '', '', 'TGTTEMPDB=scratch;')",
                 "INSERT INTO vx_dbc_target VALUES (@103, @1, 'gamma', NULL, NULL, NULL, NULL, NULL)",
                 "INSERT INTO vx_dbc_target (dt_target_key, dt_connect_key, dt_name) VALUES (@104, @2, 'tab')",
                 "INSERT INTO vx_dbc_target (dt_target_key, dt_connect_key, dt_name) VALUES (@105, @4, 'hosttgt')",
                 "INSERT INTO vx_dbc_target (dt_target_key, dt_connect_key, dt_name, dt_database) VALUES "
                 "(@106, @6, 'nodsn', 'nd')",
                 "INSERT INTO vx_dbc_target (dt_target_key, dt_name) VALUES (@107, 'orphan')",
                 "INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key, oo_target_key) VALUES "
                 "(@201, 'Fact O''Neil', 5, @101), (@202, 'v2', 18, @102), (@203, 'v3', 18, @102), "
                 "(@204, 'v4', 18, @102), (@205, 'v5', 18, @102), (@206, 'v6', 18, @102), (@207, 'tabobj', 5, @104), "
                 "(@208, 'loose', 5, NULL), (@209, 'proc', 1, @101), (@210, 'ix', 10, @101), (@211, 'zero', 6, 0)",
                 "INSERT INTO vx_index_header (ih_index_key, ih_obj_key, ih_index_name) VALUES (@210, @201, 'ix')",
                 "INSERT INTO vx_pro_header (ph_obj_key, ph_name, ph_connect_key) VALUES (@209, 'proc', @1)",
             }) {
            db->Execute(sql);
        }
    }

    void Cleanup() override {
        db->Execute("DELETE FROM vx_dbc_connect WHERE dc_obj_key BETWEEN @1 AND @6");
        db->Execute("DELETE FROM vx_dbc_target WHERE dt_target_key BETWEEN @101 AND @107");
        db->Execute("DELETE FROM vx_obj_object WHERE oo_obj_key BETWEEN @201 AND @212");
        db->Execute("DELETE FROM vx_index_header WHERE ih_index_key = @210");
        db->Execute("DELETE FROM vx_pro_header WHERE ph_obj_key = @209");
    }
    std::string Value(const std::string& sql) { return db->Scalar(sql).value_or("<NULL>"); }

    CVxlMetaCom meta;
};

inline std::string DataSourceTestName(const ::testing::TestParamInfo<TestDataSource>& parameter) {
    return DataSourceName(parameter.param);
}

}  // namespace VxlTest

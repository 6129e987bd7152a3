// A real test repository for the object-metadata readers, each suite with rows of its own keys.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/TargetConnectionServices.h"
#include "RepositorySuite.h"
#include "_COMMON/VxlConnection.h"

namespace VxlTest {

// Target operations without any target database: every connection request fails
// and is remembered.
class NoTargetServices final : public Orlevant::TargetAccess::TargetConnectionServices {
public:
    bool GetTargetConnection(int connectKey, int& /*slot*/, SQLHENV& /*environment*/, SQLHDBC& /*connection*/,
                             SQLHSTMT& /*statement*/) override {
        requestedKeys.push_back(connectKey);
        return false;
    }
    bool FreeTargetStatement(int /*slot*/) override { return true; }
    bool IsTargetSlotInUse(int /*slot*/) const override { return false; }
    bool ReportOdbcError(int /*slot*/, SQLRETURN /*rc*/, CString /*caption*/, CString /*text*/, bool, bool, bool, bool,
                         bool) override {
        return true;
    }
    bool GetConnectionDetails(structVxlConnection& /*connection*/, CString& /*server*/, CString& /*port*/,
                              CString& /*database*/, CString& /*user*/, CString& /*password*/) override {
        return false;
    }

    std::vector<int> requestedKeys;
};

class ObjectMetadataTest : public VxlTest::RepositorySuite {
protected:
    explicit ObjectMetadataTest(const KeyRange& keys) : RepositorySuite(keys) {}

    void Arrange() override {
        meta.targetOperations = &targets;
    }

    void Cleanup() override {
        static const char* const perTypeTables[][2] = {
            {"vx_fact_tab", "ft"}, {"vx_dim_tab", "dt"},  {"vx_stage_tab", "st"},  {"vx_load_tab", "lt"},
            {"vx_agg_tab", "at"},  {"vx_export_tab", "et"}, {"vx_view_tab", "vt"}, {"vx_join_tab", "jt"},
            {"vx_retro_tab", "rt"}, {"vx_ods_tab", "ot"},  {"vx_normal_tab", "nt"}, {"vx_fact_col", "fc"},
            {"vx_dim_col", "dc"},  {"vx_stage_col", "sc"},  {"vx_load_col", "lc"},  {"vx_agg_col", "ac"},
            {"vx_export_col", "ec"}, {"vx_view_col", "vc"}, {"vx_join_col", "jc"},  {"vx_retro_col", "rc"},
            {"vx_ods_col", "oc"},  {"vx_normal_col", "nc"},
        };
        for (const auto& [table, prefix] : perTypeTables) {
            db->Execute(std::string("DELETE FROM ") + table + " WHERE " + prefix + "_obj_key " + suiteKeys.Between());
        }
        db->Execute("DELETE FROM vx_obj_object WHERE oo_obj_key " + suiteKeys.Between());
        db->Execute("DELETE FROM vx_dbc_connect WHERE dc_obj_key " + suiteKeys.Between());
        db->Execute("DELETE FROM vx_dbc_target WHERE dt_target_key " + suiteKeys.Between());
        db->Execute("DELETE FROM vx_source_mapping_tab WHERE smt_source_mapping_key " + suiteKeys.Between());
        db->Execute("DELETE FROM vx_source_mapping_att WHERE sma_source_mapping_key " + suiteKeys.Between());
        db->Execute("DELETE FROM vx_source_mapping_col WHERE smc_source_mapping_key " + suiteKeys.Between());
        db->Execute("DELETE FROM vx_index_header WHERE ih_index_key " + suiteKeys.Between());
        db->Execute("DELETE FROM vx_index_col WHERE ic_index_key " + suiteKeys.Between());
        db->Execute("DELETE FROM vx_table_attributes WHERE ta_obj_key " + suiteKeys.Between());
        db->Execute("DELETE FROM dss_parameter WHERE dss_parameter_name LIKE 'vxt7%'");
    }

    NoTargetServices targets;
    CVxlMetaCom meta;
};

}  // namespace VxlTest

// View definitions, job names and task runs read from real repositories.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositorySuite.h"
#include "RepositoryAccess/VxlViewInfo.h"
#include "_COMMON/DatabaseTypes.h"

namespace {

using Orlevant::ObjectType;

// The rows these tests write take their keys from this range. SQL names a key as @n and C++ as
// Key(n), and the two have to agree: the runs inserted under job @21 are the ones asked for with
// Key(21).
constexpr VxlTest::KeyRange kViewsAndRunsKeys = VxlTest::RepositoryKeys("ViewsAndRunsTest");

constexpr int kView = kViewsAndRunsKeys.Key(1);

class ViewsAndRunsTest : public VxlTest::RepositorySuite {
protected:
    ViewsAndRunsTest() : RepositorySuite(kViewsAndRunsKeys) {}


    // Deletes by key, which lets each view case insert @1 afresh. The run tables are cleared only
    // for sequences @11 to @19, so a run added to a test needs a sequence in that span or its row
    // stays behind.
    void Cleanup() override {
        db->Execute("DELETE FROM vx_view_tab WHERE vt_obj_key = @1");
        db->Execute("DELETE FROM vx_dim_tab WHERE dt_obj_key = @1");
        db->Execute("DELETE FROM vx_wrk_job_run WHERE wjr_sequence BETWEEN @11 AND @19");
        db->Execute("DELETE FROM vx_wrk_task_run WHERE wtr_sequence BETWEEN @11 AND @19");
    }

    // The case texts are joined into the INSERT, so each becomes a quoted SQL literal here with
    // its single quotes doubled: it's turns into 'it''s', and an empty text into ''.
    static std::string Literal(const std::string& text) {
        std::string quoted = "'";
        for (const char ch : text) {
            quoted += ch == '\'' ? "''" : std::string(1, ch);
        }
        return quoted + "'";
    }

    // Rows go in through db and are read back through meta, which also keeps the message of a
    // failed read in lastError.
    CVxlMetaCom meta;
};

// Stores one row per case and compares what GetViewInfo makes of it. In the ALTER case the
// definition is joined from four columns: the whole spec, the where text after ~ENDWHERE~; ("
// WHERE b = 2"), the attributes " FROM t" and the post fix " ;". In the create case only the text
// after ~ENDGEN~; remains, its leading newline included.
TEST_P(ViewsAndRunsTest, ViewDefinitionAndHowItIsCreated) {
    // The cases are filled by position, so the order of the members matters. Those down to
    // targetDbType are stored or passed in, those from userDefined on are expected back.
    // typeIndicator and viewWhere serve as both, for they have to come back as stored.
    const struct {
        const char* name;
        ObjectType objectType;
        const char* typeIndicator;
        std::string spec, where, attributes, postFix, viewWhere, lockMode;
        int targetDbType;
        int userDefined, complete, replace, distinct;
        std::string definition, expectedLockMode;
    } cases[] = {
        {"marker followed by one newline leaves no generation spec", ObjectType::View, "U", "~ENDGEN~;\n",
         "WHERE a = 1", "", "", "", "", DbDb2, 1, 0, 0, 0, "WHERE a = 1", ""},
        {"create after the marker is complete and never replaced", ObjectType::View, "U",
         "generated~ENDGEN~;\ncreate view v as select 1", "", "", "", "", "", DbSqlServer, 1, 1, 0, 0,
         "\ncreate view v as select 1", ""},
        {"ALTER after blanks, its where text cut at the marker", ObjectType::View, "U", "   ALTER VIEW v AS SELECT 1",
         "generated~ENDWHERE~; WHERE b = 2", " FROM t", "", " ;", "", DbDb2, 1, 1, 1, 0,
         "   ALTER VIEW v AS SELECT 1 WHERE b = 2 FROM t ;", ""},
        {"generated view on Oracle is replaced", ObjectType::View, "N", "", "", "Distinct~;", "", "x = 1", "ACCESS   ",
         DbOracle, 0, 0, 1, 1, "", "ACCESS"},
        {"generated view on DB2 is not", ObjectType::View, "N", "", "", "", "", "", "", DbDb2, 0, 0, 0, 0, "", ""},
        {"dimension view keeps its markers", ObjectType::DimensionView, "U", "~ENDGEN~;\nselect 1", "", "", "", "", "",
         DbDb2, 1, 0, 0, 0, "~ENDGEN~;\nselect 1", ""},
    };
    for (const auto& c : cases) {
        // All cases use the same key, so the row of the case before has to go first.
        Cleanup();
        // The dimension table gets the same texts under dt_ names but no lock mode, hence the
        // empty lock mode expected for that case.
        if (c.objectType == ObjectType::View) {
            db->Execute("INSERT INTO vx_view_tab (vt_obj_key, vt_type_ind, vt_gen_spec, vt_where, vt_attributes, "
                        "vt_post_fix, vt_view_where, vt_lock_mode) VALUES (@1, " +
                        Literal(c.typeIndicator) + ", " + Literal(c.spec) + ", " + Literal(c.where) + ", " +
                        Literal(c.attributes) + ", " + Literal(c.postFix) + ", " + Literal(c.viewWhere) + ", " +
                        Literal(c.lockMode) + ")");
        } else {
            db->Execute("INSERT INTO vx_dim_tab (dt_obj_key, dt_type_ind, dt_gen_spec, dt_where, dt_attributes, "
                        "dt_post_fix, dt_view_where) VALUES (@1, " +
                        Literal(c.typeIndicator) + ", " + Literal(c.spec) + ", " + Literal(c.where) + ", " +
                        Literal(c.attributes) + ", " + Literal(c.postFix) + ", " + Literal(c.viewWhere) + ")");
        }
        structVxlObject object;
        object.objKey = kView;
        object.objType = static_cast<int>(c.objectType);
        // The target database helps decide replace: the generated view gives 1 for Oracle and 0
        // for DB2.
        object.dbType = c.targetDbType;
        structVxlViewInfo view;
        // Shows that the definition is overwritten even when the result is empty, as for the
        // generated views.
        view.definition = "stale";
        // A failed read ends the test here, while a wrong value below is reported and the next
        // case still runs.
        ASSERT_TRUE(meta.GetViewInfo(object, view, false)) << c.name << ": " << meta.lastError.str();
        EXPECT_EQ(view.typeIndicator, c.typeIndicator) << c.name;
        EXPECT_EQ(view.userDefined, c.userDefined) << c.name;
        EXPECT_EQ(view.completeStatement, c.complete) << c.name;
        EXPECT_EQ(view.replace, c.replace) << c.name;
        EXPECT_EQ(view.distinct, c.distinct) << c.name;
        EXPECT_EQ(view.definition.str(), c.definition) << c.name;
        EXPECT_EQ(view.viewWhere.str(), c.viewWhere) << c.name;
        EXPECT_EQ(view.lockMode.str(), c.expectedLockMode) << c.name;
    }
}

// No row is stored for the key, yet the first message speaks of the type, so an unsuitable type is
// reported ahead of a missing row. The 5 in the text is the number FactTable casts to.
TEST_P(ViewsAndRunsTest, ViewThatCannotBeRead) {
    structVxlObject object;
    object.objKey = kView;
    object.objType = static_cast<int>(ObjectType::FactTable);
    structVxlViewInfo view;
    EXPECT_FALSE(meta.GetViewInfo(object, view, true));
    EXPECT_EQ(meta.lastError, "Invalid object type (5) passed to Get View Info");
    // With a type that is accepted, the missing row is the only reason left to fail.
    object.objType = static_cast<int>(ObjectType::View);
    EXPECT_FALSE(meta.GetViewInfo(object, view, true));
    EXPECT_EQ(meta.lastError, "The Specified view could not be found");
}

TEST_P(ViewsAndRunsTest, JobNamesAndTaskRuns) {
    // The second run has no name, and its task run below holds NULLs, which gives the "NULL
    // values" case its data.
    db->Execute("INSERT INTO vx_wrk_job_run (wjr_sequence, wjr_job_key, wjr_name) VALUES (@11, @21, 'Nightly "
                "Load'), (@12, @22, NULL)");
    db->Execute("INSERT INTO vx_wrk_task_run (wtr_sequence, wtr_task_key, wtr_job_key, wtr_obj_key, wtr_obj_type, "
                "wtr_action_type) VALUES (@11, @31, @21, @41, 18, 3), (@12, @32, @22, NULL, NULL, NULL)");
    EXPECT_EQ(meta.GetJobName(kViewsAndRunsKeys.Key(21)), "Nightly Load");
    // A job without runs gives no name and a recorded failure.
    EXPECT_EQ(meta.GetJobName(kViewsAndRunsKeys.Key(29)), "");
    EXPECT_EQ(meta.lastError, "Attempt to read job name has failed!\n");

    // A NULL object key or action type reads as 0, but a NULL object type as -1. A NULL job name
    // reads as empty text.
    const struct {
        const char* name;
        int sequence, taskKey;
        bool found;
        int jobKey, objectKey, actionType, objectType;
        const char* jobName;
    } cases[] = {
        {"task run of a job", kViewsAndRunsKeys.Key(11), kViewsAndRunsKeys.Key(31), true, kViewsAndRunsKeys.Key(21),
         kViewsAndRunsKeys.Key(41), 3, static_cast<int>(ObjectType::View), "Nightly Load"},
        {"NULL values", kViewsAndRunsKeys.Key(12), kViewsAndRunsKeys.Key(32), true, kViewsAndRunsKeys.Key(22), 0, 0,
         -1, ""},
        {"no such task", kViewsAndRunsKeys.Key(11), kViewsAndRunsKeys.Key(39), false, 99, 0, 0, 77, ""},
    };
    for (const auto& c : cases) {
        structVxlTaskContext context;
        context.sequence = c.sequence;
        context.taskKey = c.taskKey;
        // Values no row contains show which members a call writes. When the task is not found,
        // jobKey stays 99 and extraFlag 77, while objectKey and actionType drop to 0 and jobName
        // is emptied.
        context.jobKey = 99;
        context.objectKey = 5;
        context.actionType = 6;
        context.jobName = "stale";
        context.extraFlag = 77;
        EXPECT_EQ(meta.GetTaskRunInfo(context), c.found) << c.name;
        EXPECT_EQ(context.jobKey, c.jobKey) << c.name;
        EXPECT_EQ(context.objectKey, c.objectKey) << c.name;
        EXPECT_EQ(context.actionType, c.actionType) << c.name;
        // extraFlag takes the object type on return: the 18 stored for the first run is
        // ObjectType::View.
        EXPECT_EQ(context.extraFlag, c.objectType) << c.name;
        EXPECT_EQ(context.jobName, c.jobName) << c.name;
        EXPECT_EQ(context.sequence, c.sequence) << c.name;
    }
    // This is the message of the last case, the task that does not exist. It has replaced the job
    // name failure from above.
    EXPECT_EQ(meta.lastError, "Attempt to read task has failed!\n");
}

// Runs the tests once for each data source, with the source's name in the test name so that a
// failure tells which database it concerns.
INSTANTIATE_TEST_SUITE_P(Databases, ViewsAndRunsTest, ::testing::ValuesIn(VxlTest::TestDataSources()),
                         [](const auto& parameter) { return VxlTest::DataSourceName(parameter.param); });

}  // namespace

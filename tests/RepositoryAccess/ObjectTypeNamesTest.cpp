// Reading the object type names: what the central check passes over on the execution and on the fetches.
#include <gtest/gtest.h>

#include <sqlext.h>

#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "ScriptedRepositoryFixture.h"
#include "_COMMON/ObjectTypes.h"

namespace {

using VxlTest::ScriptedAnswer;
using VxlTest::ScriptedResultSet;

constexpr const char* kTypeNamesQuery = "vx_obj_type ORDER BY ot_type_key";

class ObjectTypeNamesTest : public VxlTest::ScriptedRepositoryTest {};

}  // namespace

// DB2 answers a statement that finds no row with SQL_NO_DATA and SQLCODE +100; the
// execution passes over native error 100, so the read decides: here no cursor is
// open and the fetch fails.
TEST_F(ObjectTypeNamesTest, NativeError100OfTheExecutionIsPassedOver) {
    scripted->AnswerSqlContaining(kTypeNamesQuery,
                                  {SQL_NO_DATA, {}, -1, "02000", 100,
                                   "[IBM][CLI Driver][DB2/LINUX] SQL0100W  No row was found for FETCH, UPDATE or "
                                   "DELETE; or the result of a query is an empty table.  SQLSTATE=02000"});
    EXPECT_FALSE(meta->GetObjectTypeList());
    EXPECT_EQ(meta->lastError, "Attempt to read vx_obj_types has failed!\n");
    EXPECT_EQ(meta->typeNamesLoadTick, 0u);
}

// On a fetch the same native error is a failure; the names read before it stay.
TEST_F(ObjectTypeNamesTest, NativeError100OfAFetchFailsTheRead) {
    ScriptedResultSet rows{{"ot_type_key", "ot_description"}, {{"7", "Sales cube"}, {"8", "Never read"}}, 1, 100};
    scripted->AnswerSqlContaining(kTypeNamesQuery, ScriptedAnswer{SQL_SUCCESS, {rows}});
    EXPECT_FALSE(meta->GetObjectTypeList());
    EXPECT_EQ(meta->lastError, "Attempt to read vx_obj_types has failed!\n");
    EXPECT_EQ(GetObjectTypeUserName(static_cast<int>(Orlevant::ObjectType::StageTable)), "Sales cube");
    EXPECT_NE(GetObjectTypeUserName(static_cast<int>(Orlevant::ObjectType::LoadTable)), "Never read");
}

// Template code that cannot be read: never handed on as the template's code.
#include <gtest/gtest.h>

#include <sqlext.h>

#include <string>

#include "RepositoryAccess/CVxlTemplateCom.h"
#include "ScriptedRepositoryFixture.h"

namespace {

using Orlevant::CVxlTemplateCom;

class TemplateCodeFailureTest : public VxlTest::ScriptedRepositoryTest {};

// A copy of a template whose code could not be read is refused, not stored
// without code; the source reads its code again on the next call.
TEST_F(TemplateCodeFailureTest, ACopyNeedsTheSourcesCodeAndAFailedReadIsTriedAgain) {
    VxlTest::ScriptedAnswer failed;
    failed.result = SQL_ERROR;
    failed.sqlState = "08S01";
    failed.message = "link down";
    failed.times = 1;
    scripted->AnswerSqlContaining("SELECT tl_line FROM dbo.vx_tem_line", failed);
    structVxlTemplate record;
    record.key = 8301;
    record.name = "source";
    CVxlTemplateCom source(meta.get(), record);

    EXPECT_EQ(CVxlTemplateCom::CreateCopy(source, 8302, "copy"), nullptr);
    EXPECT_TRUE(RecordedSqlContaining("INSERT INTO dbo.vx_tem_header").empty());

    scripted->AnswerSqlContaining("SELECT tl_line FROM dbo.vx_tem_line",
                                  {SQL_SUCCESS, {{{"tl_line"}, {{std::string("a  ")}, {std::string("b")}}}}});
    bool loaded = false;
    EXPECT_EQ(source.GetCodeLines(&loaded), "a\nb\n");
    EXPECT_TRUE(loaded);
}

}  // namespace

// Template code and searches that cannot be read whole: what was read is kept, the failure reported.
#include <gtest/gtest.h>

#include <sqlext.h>

#include <optional>
#include <string>
#include <vector>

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

// A search whose rows break off keeps the templates of the keys read before and
// reports the failure of the search, not the success of the reads after it.
TEST_F(TemplateCodeFailureTest, ASearchThatBreaksOffKeepsTheTemplatesFoundBefore) {
    VxlTest::ScriptedResultSet keys{{"th_obj_key"}, {{std::string("8311")}, {std::string("8312")}}};
    keys.fetchFailsAt = 1;
    scripted->AnswerSqlContaining("SELECT th_obj_key FROM dbo.vx_tem_header", {SQL_SUCCESS, {keys}});
    std::vector<std::optional<std::string>> header(12);
    header[0] = "found";
    header[1] = "B";  // a template type letter: a valid template without a language
    scripted->AnswerSqlContaining("SELECT th_name, th_type", {SQL_SUCCESS, {{std::vector<std::string>(12, "c"),
                                                                             {header}}}});
    using Finder = bool (*)(CVxlMetaCom*, std::vector<Orlevant::TemplatePointer>&);
    const Finder finders[] = {
        [](CVxlMetaCom* repository, std::vector<Orlevant::TemplatePointer>& found) {
            return CVxlTemplateCom::FindByName(repository, "%", {}, found);
        },
        [](CVxlMetaCom* repository, std::vector<Orlevant::TemplatePointer>& found) {
            return CVxlTemplateCom::FindByScriptLanguages(repository, {OperationType::DDL()}, {}, found);
        },
    };
    for (const Finder find : finders) {
        std::vector<Orlevant::TemplatePointer> found;
        EXPECT_FALSE(find(meta.get(), found));
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0]->GetKey(), 8311);
        EXPECT_EQ(found[0]->GetName(), "found");
        EXPECT_EQ(std::string(meta->lastError).rfind("Attempt to read template info has failed!\n", 0), 0u)
            << meta->lastError;
    }
}

}  // namespace
